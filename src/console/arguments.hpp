#pragma once
// The program's arguments as UTF-8 byte strings, whatever the system's code page (Windows only:
// elsewhere the arguments arrive as bytes and are used as they are).

#include <string>
#include <vector>

namespace zep {

class Utf8Arguments {
public:
    // Reads the arguments from the wide command line. Only if that cannot be had are `argc` and
    // `argv`, in the system's code page, used as they are.
    Utf8Arguments(int argc, char* argv[]);

    [[nodiscard]] int count() const { return static_cast<int>(values_.size()); }
    // NUL-terminated, followed by a null pointer, as main's argv is.
    [[nodiscard]] const char* const* values() const { return pointers_.data(); }

private:
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
};

}  // namespace zep
