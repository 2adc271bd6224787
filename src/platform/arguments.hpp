#pragma once
// The program's arguments as UTF-8 byte strings, whatever the platform hands over.

#include <string>
#include <vector>

namespace zep {

class ProgramArguments {
public:
    // On Windows the arguments are read again from the wide command line, as the narrow ones are in
    // the system's code page, which may not hold every character typed; only if that cannot be had
    // are `argc` and `argv` used as they are. Elsewhere the arguments arrive as bytes and pass
    // through unchanged.
    ProgramArguments(int argc, char* argv[]);

    [[nodiscard]] int count() const { return count_; }
    // NUL-terminated, followed by a null pointer, as main's argv is.
    [[nodiscard]] const char* const* values() const { return values_; }

private:
    int count_;
    const char* const* values_;
    std::vector<std::string> converted_;  // the arguments, where they had to be converted
    std::vector<const char*> pointers_;
};

}  // namespace zep
