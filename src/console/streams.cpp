/*
 * Buffers output to a standard stream and reads an input source line by line. Bytes pending
 * between the start of the buffer and cursor_ go to write_all when flush or make_room runs, and a
 * failure there is thrown as WriteFailure. Input collects in one growing buffer: read_line
 * searches the bytes from begin_ to end_ for a line feed and calls fill when it finds none.
 */
#include "console/streams.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zep {
namespace {

constexpr std::size_t output_buffer_size = 64 * 1024;
constexpr std::size_t input_buffer_size = 64 * 1024;

}  // namespace

OutputStream::OutputStream(StandardStream stream)
    : stream_(stream), buffer_(new char[output_buffer_size]), capacity_(output_buffer_size) {
    cursor_ = buffer_.get();
    limit_ = cursor_ + capacity_;
}

// A destructor must not throw, so a failed write goes unreported here; a caller that needs to know
// flushes first.
OutputStream::~OutputStream() {
    const auto pending = static_cast<std::size_t>(cursor_ - buffer_.get());
    if (pending != 0) static_cast<void>(write_all(stream_, buffer_.get(), pending));
}

void OutputStream::flush() {
    const auto pending = static_cast<std::size_t>(cursor_ - buffer_.get());
    // Whatever happens, the buffered bytes are done with: none is written twice.
    cursor_ = buffer_.get();
    if (pending != 0) {
        if (const IoError error = write_all(stream_, buffer_.get(), pending); error.fault != IoFault::None) {
            throw WriteFailure{stream_, error};
        }
    } else if (stream_ == StandardStream::Output && output_reader_gone()) {
        // With nothing pending, no write can reveal that the reader has gone, so this is asked
        // separately.
        throw WriteFailure{stream_, {IoFault::ReaderGone, 0}};
    }
}

void OutputStream::make_room(std::size_t n) {
    flush();
    // The flush has emptied the buffer, so replacing it loses nothing.
    if (n > capacity_) {
        buffer_.reset(new char[n]);
        capacity_ = n;
        cursor_ = buffer_.get();
    }
    limit_ = buffer_.get() + capacity_;
}

LineReader::LineReader(InputSource& source, ByteSink& tied) : source_(source), tied_(tied) {}

LineReader::~LineReader() {
    source_.unread(end_ - begin_);
    std::free(buffer_);
}

// The view points into buffer_ and holds only until the next call, which may move the bytes. Input
// "a\nb" gives "a", then "b", then false.
bool LineReader::read_line(std::string_view& line) {
    std::size_t scanned = 0;  // bytes after begin_ already known to hold no line feed
    for (;;) {
        const std::size_t unscanned = end_ - begin_ - scanned;
        if (unscanned != 0) {
            const char* const from = buffer_ + begin_ + scanned;
            if (const void* found = std::memchr(from, '\n', unscanned)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_ + begin_));
                line = {buffer_ + begin_, length};
                begin_ += length + 1;
                return true;
            }
        }
        // Counted from begin_, so it stays right when fill moves the bytes to the front.
        scanned = end_ - begin_;
        if (ended_ || !fill()) break;
    }
    if (begin_ == end_) {
        failed_ = true;
        return false;
    }
    line = {buffer_ + begin_, end_ - begin_};
    begin_ = end_;
    return true;
}

bool LineReader::fill() {
    if (begin_ != 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        // realloc lets the system move the pages of a large line instead of copying them.
        const std::size_t grown = capacity_ == 0 ? input_buffer_size : capacity_ * 2;
        void* moved = std::realloc(buffer_, grown);
        if (moved == nullptr) throw std::bad_alloc();
        buffer_ = static_cast<char*>(moved);
        capacity_ = grown;
        advise_large_buffer(buffer_, capacity_);
    }
    // Puts pending output, such as a prompt, out before the read can block.
    tied_.flush();
    const ReadResult result = source_.read(buffer_ + end_, capacity_ - end_);
    if (result.count != 0) {
        end_ += result.count;
        return true;
    }
    ended_ = true;
    if (result.error.fault != IoFault::None) {
        failed_ = true;
        error_ = result.error;
    }
    return false;
}

}  // namespace zep
