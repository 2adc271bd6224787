#pragma once
// Files named by the user: one read from start to end, and one written whole or not at all. Paths
// are UTF-8; on Windows they are opened by their wide form, so that a name in any language opens.
// One implementation per platform.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/byte_sink.hpp"
#include "platform/streams.hpp"
#include "platform/system_io.hpp"

namespace zep {

// A file read from its start to its end, as a source of bytes.
class InputFile final : public InputSource {
public:
    // Opens `path` for reading; `error` says why it could not be opened (a directory is refused).
    explicit InputFile(std::string_view path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] IoError error() const { return error_; }

    ReadResult read(char* buffer, std::size_t capacity) override;
    // Lets the file go before the run ends, so that it can be replaced (on Windows an open file
    // cannot be, wherever the system is strict). Reads then fail.
    void close();
    // What is left of the file, as its size says when it is opened; 0 for a device or a pipe.
    std::size_t size_hint() override { return size_hint_; }

private:
    std::intptr_t handle_;
    IoError error_;
    std::size_t size_hint_ = 0;
};

// Thrown when the new file cannot take what is written into it.
struct FileWriteFailure {
    IoError error;
};

// The new content of a file, written beside it and put in its place only once all of it is written
// and on disk: until `commit`, the file at the path stays as it was, and a run that fails, is
// interrupted (Ctrl-C, SIGTERM) or ends in any other way leaves no new file behind. A path that is a
// symbolic link has the file it points to replaced, the link kept; a replaced file keeps its
// permission bits (on Windows its attributes: read-only, hidden, system). Two runs writing the same
// path leave one whole result. A path that names a device or a pipe (/dev/null, /dev/stdout, NUL) is
// no file to replace: it is written directly, and the caller gives it only a result known to be
// whole.
class OutputFile final : public ByteSink {
public:
    // Creates the new file beside `path`, or opens the device or pipe it names; `error` says why it
    // could not be.
    explicit OutputFile(std::string_view path);
    // Removes the new file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    [[nodiscard]] IoError error() const { return error_; }
    // False for a device or a pipe, which takes the bytes as they are written.
    [[nodiscard]] bool replaces() const { return replaces_; }

    // Writes what is buffered; throws FileWriteFailure when it cannot.
    void flush() override;
    void put_in_place(std::string_view bytes) override;

    // Writes the rest, makes the new file durable and moves it over the path. On failure the new
    // file is removed and the path left as it was.
    [[nodiscard]] IoError commit();

private:
    // The bytes gathered before a write; larger runs are written from where they are.
    static constexpr std::size_t buffer_size = 256 * 1024;

    void make_room(std::size_t n) override;
    // Gives the sink its buffer.
    void start_buffer();
    void write_or_throw(const char* bytes, std::size_t size);
    void discard();

    struct Place;  // where the file goes, and where its new content is written
    std::unique_ptr<Place> place_;
    IoError error_;
    std::unique_ptr<char[]> buffer_;
    bool open_ = false;
    bool replaces_ = true;
};

}  // namespace zep
