// What the output file does alike on every system: it gathers small writes in a buffer of its
// own and writes large runs from where they are. The system's side is in files_posix.cpp and
// files_windows.cpp.

#include "platform/files.hpp"

namespace zep {

void OutputFile::start_buffer() {
    buffer_.reset(new char[buffer_size]);
    cursor_ = buffer_.get();
    limit_ = cursor_ + buffer_size;
}

void OutputFile::flush() {
    const auto pending_bytes = static_cast<std::size_t>(cursor_ - buffer_.get());
    cursor_ = buffer_.get();
    if (pending_bytes != 0) write_or_throw(buffer_.get(), pending_bytes);
}

void OutputFile::put_in_place(std::string_view bytes) {
    if (bytes.size() < buffer_size) return put(bytes);
    flush();
    write_or_throw(bytes.data(), bytes.size());
}

void OutputFile::make_room(std::size_t n) {
    flush();
    if (n > buffer_size) {
        // Larger than any transform reserves; kept simple rather than fast.
        buffer_.reset(new char[n]);
        cursor_ = buffer_.get();
        limit_ = cursor_ + n;
    }
}

}  // namespace zep
