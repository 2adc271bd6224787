#pragma once
// A whole input held in memory of the program's own, read to its end, as the line reader holds a
// line: what is read once cannot change, whatever happens to the file it came from, and a watcher
// sees it grow.

#include <cstddef>
#include <string_view>

#include "platform/streams.hpp"
#include "platform/system_io.hpp"

namespace zep {

class WholeInput {
public:
    explicit WholeInput(InputSource& source) : source_(source) {}
    ~WholeInput();
    WholeInput(const WholeInput&) = delete;
    WholeInput& operator=(const WholeInput&) = delete;

    // Reads the source to its end; false when a read failed, with `error` saying why. A watcher
    // sees the text as it grows (the "line so far" of LineWatcher, which may hold line feeds here).
    bool read_all(LineWatcher* watcher = nullptr);

    [[nodiscard]] std::string_view text() const { return {buffer_, size_}; }
    [[nodiscard]] IoError error() const { return error_; }

private:
    void grow(LineWatcher* watcher);

    InputSource& source_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    IoError error_;
};

}  // namespace zep
