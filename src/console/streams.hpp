#pragma once
// Buffered standard streams that move bytes exactly, and a line reader over standard input.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/byte_sink.hpp"
#include "console/system_io.hpp"

namespace zep {

// A buffered writer for standard output or standard error. A failed write is not reported; what
// follows it is dropped.
class OutputStream final : public ByteSink {
public:
    explicit OutputStream(StandardStream stream);
    ~OutputStream();

    void flush() override;

private:
    void make_room(std::size_t n) override;

    StandardStream stream_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    bool broken_ = false;
};

// Where a LineReader gets its bytes.
class InputSource {
public:
    // Reads up to `capacity` bytes. Returns the count, 0 at the end of the input, -1 on failure.
    virtual std::ptrdiff_t read(char* buffer, std::size_t capacity) = 0;
    // What is left of the input as one view in memory, when the source can offer it without
    // copying; reading then continues behind it. Empty when it cannot.
    virtual std::string_view map_rest() { return {}; }
    // Of the mapped view: the reader will look at what lies before `to` next, and no longer needs
    // anything before `from`.
    virtual void use_window(const char* /*from*/, const char* /*to*/) {}

protected:
    ~InputSource() = default;
};

// Standard input.
class StandardInput final : public InputSource {
public:
    StandardInput() = default;
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;
    ~StandardInput() { unmap_input(mapping_); }

    std::ptrdiff_t read(char* buffer, std::size_t capacity) override { return read_input(buffer, capacity); }
    std::string_view map_rest() override {
        mapping_ = map_input();
        loaded_ = released_ = mapping_.data();
        return mapping_;
    }
    void use_window(const char* from, const char* to) override;

private:
    // A large file is loaded a step ahead of the reader and let go a step behind it, so memory
    // follows the line being read, not the size of the file.
    static constexpr std::size_t step = 8 * 1024 * 1024;

    std::string_view mapping_;
    const char* loaded_ = nullptr;    // the mapping is loaded up to here
    const char* released_ = nullptr;  // and given back before here
};

// Reads one line at a time. Before it waits for its source it flushes the sink it is tied to, so
// everything written so far is visible first, without a flush for every prompt.
class LineReader {
public:
    LineReader(InputSource& source, ByteSink& tied);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line feed; the view lasts until the next call. A last line that
    // ends without a line feed still counts. Returns false when not even a line feed could be
    // taken: the input had ended or failed.
    bool read_line(std::string_view& line);

    // False once a read has met the end of the input, or failed.
    [[nodiscard]] bool good() const { return !ended_ && !failed_; }

private:
    bool fill();
    bool read_from_window(std::string_view& line);
    void put_in_front(std::string_view head);

    InputSource& source_;
    ByteSink& tied_;
    std::string_view window_;  // the part of a mapped input not yet handed out
    bool window_taken_ = false;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // end of the bytes read
    bool ended_ = false;     // a read met the end of the input
    bool failed_ = false;    // a read failed, or found nothing at all
};

}  // namespace zep
