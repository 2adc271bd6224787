#pragma once
// Buffered standard streams that move bytes exactly, and a line reader over standard input.

#include <cstddef>
#include <memory>
#include <string_view>

#include "model/byte_sink.hpp"
#include "platform/system_io.hpp"

namespace zep {

// Thrown when a standard stream cannot take what the program writes: the run stops at once.
struct WriteFailure {
    StandardStream stream;
    IoError error;
};

// A buffered writer for standard output or standard error.
class OutputStream final : public ByteSink {
public:
    explicit OutputStream(StandardStream stream);
    // Writes what is still buffered, as far as it can; reports nothing, as a run that ends through
    // a failure has reported it already. A run that ends normally calls `flush` first.
    ~OutputStream();

    // Writes what is buffered; throws WriteFailure when it cannot. With nothing buffered, standard
    // output still finds out whether its reader has gone, so that a program waiting for input
    // stops when nobody is left to see its answers.
    void flush() override;
    // Writes what is buffered, then large byte runs straight from where they are.
    void put_in_place(std::string_view bytes) override;

private:
    void make_room(std::size_t n) override;
    void write_or_throw(const char* bytes, std::size_t size);

    StandardStream stream_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
};

// Where a LineReader gets its bytes.
class InputSource {
public:
    // Reads up to `capacity` bytes: a count of 0 is the end of the input, or a failure.
    virtual ReadResult read(char* buffer, std::size_t capacity) = 0;
    // Hands back the last `count` bytes read, which were not used, where the source can take them.
    virtual void unread(std::size_t /*count*/) {}
    // How many bytes the source expects to hand over: what is left of a file, or for a stream of
    // unknown length a size worth preparing for; 0 to start small.
    [[nodiscard]] virtual std::size_t size_hint() { return 0; }

protected:
    ~InputSource() = default;
};

// Standard input.
class StandardInput final : public InputSource {
public:
    // Throws WriteFailure when standard output's reader goes away while it waits.
    ReadResult read(char* buffer, std::size_t capacity) override;
    void unread(std::size_t count) override { unread_input(count); }
    std::size_t size_hint() override { return input_size_hint(); }
};

// Sees a long line while it is still being read, before its end is known.
class LineWatcher {
public:
    // The line so far, which holds no line feed. It only grows, and its bytes stay where they are
    // until `moving`.
    virtual void growing(std::string_view line_so_far) = 0;
    // The bytes of the line are about to move in memory.
    virtual void moving() = 0;

protected:
    ~LineWatcher() = default;
};

// Reads one line at a time into memory of its own, so that a line once read cannot change, whatever
// happens to the file it came from. Before it waits for its source it flushes the sink it is tied
// to, so everything written so far is visible first, without a flush for every prompt.
class LineReader {
public:
    LineReader(InputSource& source, ByteSink& tied);
    // Hands the bytes read ahead of the last line back to the source, for the next reader.
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line feed; the view lasts until the next call. A last line that
    // ends without a line feed still counts when the input ended cleanly. Returns false when not
    // even a line feed could be taken, the input had ended, or a read failed before the line was
    // whole. A watcher sees the line as it grows.
    bool read_line(std::string_view& line, LineWatcher* watcher = nullptr);

    // False once a read has met the end of the input, or failed.
    [[nodiscard]] bool good() const { return !ended_ && !failed_; }
    // Why a read failed; IoFault::None when the input simply ended.
    [[nodiscard]] IoError error() const { return error_; }

private:
    void grow();
    bool fill(LineWatcher* watcher);

    InputSource& source_;
    ByteSink& tied_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    // How many bytes at the start of the buffer are backed by memory.
    std::size_t usable_ = 0;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // end of the bytes read
    bool ended_ = false;     // a read met the end of the input, or failed
    bool failed_ = false;    // a read failed, or found nothing at all
    IoError error_;
};

}  // namespace zep
