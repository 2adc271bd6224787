#include "platform/streams.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace zep {
namespace {

constexpr std::size_t output_buffer_size = 64 * 1024;
// The line buffer starts as one block of address space large enough for most lines, so that a long
// line is read into pages backed large from the start instead of into a buffer grown and moved,
// which loses its large pages and then costs dearly to walk. Only what is read into
// it is ever backed by memory: reads ask for no more than the bytes already held, or a step.
constexpr std::size_t read_step = 64 * 1024;
constexpr std::size_t smallest_buffer = read_step;
// A line being watched is read a step of this size at a time, so that the watcher keeps up with it
// and finds the newest bytes still in the cache.
constexpr std::size_t watched_read_step = 1024 * 1024;
constexpr std::size_t largest_first_buffer =
    sizeof(void*) >= 8 ? static_cast<std::size_t>(std::uint64_t{1} << 32) : std::size_t{1} << 30;

// The first size of the line buffer: what the source expects to hand over and a byte, within bounds.
std::size_t first_buffer_size(std::size_t size_hint) {
    return std::clamp(size_hint + 1, smallest_buffer, largest_first_buffer);
}

}  // namespace

OutputStream::OutputStream(StandardStream stream)
    : stream_(stream), buffer_(new char[output_buffer_size]), capacity_(output_buffer_size) {
    cursor_ = buffer_.get();
    limit_ = cursor_ + capacity_;
}

OutputStream::~OutputStream() {
    const auto pending = static_cast<std::size_t>(cursor_ - buffer_.get());
    if (pending != 0) static_cast<void>(write_all(stream_, buffer_.get(), pending));
}

void OutputStream::flush() {
    const auto pending = static_cast<std::size_t>(cursor_ - buffer_.get());
    // Whatever happens, the buffered bytes are done with: none is written twice.
    cursor_ = buffer_.get();
    if (pending != 0) {
        write_or_throw(buffer_.get(), pending);
    } else if (stream_ == StandardStream::Output && output_reader_gone()) {
        throw WriteFailure{stream_, {IoFault::ReaderGone, 0}};
    }
}

void OutputStream::put_in_place(std::string_view bytes) {
    if (bytes.size() < capacity_) return put(bytes);
    if (cursor_ != buffer_.get()) flush();
    write_or_throw(bytes.data(), bytes.size());
}

void OutputStream::write_or_throw(const char* bytes, std::size_t size) {
    if (const IoError error = write_all(stream_, bytes, size); error.fault != IoFault::None) {
        throw WriteFailure{stream_, error};
    }
}

void OutputStream::make_room(std::size_t n) {
    flush();
    if (n > capacity_) {
        buffer_.reset(new char[n]);
        capacity_ = n;
        cursor_ = buffer_.get();
    }
    limit_ = buffer_.get() + capacity_;
}

ReadResult StandardInput::read(char* buffer, std::size_t capacity) {
    // A reader of the answers that has gone ends the run while it waits, not at the next line.
    const InputWait wait = wait_for_input();
    if (wait == InputWait::ReaderGone) throw WriteFailure{StandardStream::Output, {IoFault::ReaderGone, 0}};
    ReadResult result = read_input(buffer, capacity);
    if (wait == InputWait::InError && result.count == 0 && result.error.fault == IoFault::None) {
        result.error = {IoFault::DeviceError, 0};
    }
    return result;
}

LineReader::LineReader(InputSource& source, ByteSink& tied) : source_(source), tied_(tied) {}

LineReader::~LineReader() {
    source_.unread(end_ - begin_);
    release_large_buffer(buffer_, capacity_);
}

bool LineReader::read_line(std::string_view& line, LineWatcher* watcher) {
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
        scanned = end_ - begin_;
        if (watcher != nullptr && scanned != 0) watcher->growing({buffer_ + begin_, scanned});
        if (ended_ || !fill(watcher)) break;
    }
    // Only a clean end lets a last line without a line feed count: a read that failed may have cut
    // the line off, and the part is not the line.
    if (begin_ == end_ || error_.fault != IoFault::None) {
        failed_ = true;
        return false;
    }
    line = {buffer_ + begin_, end_ - begin_};
    begin_ = end_;
    return true;
}

void LineReader::grow() {
    if (capacity_ == 0) {
        std::size_t wanted = first_buffer_size(source_.size_hint());
        buffer_ = reserve_large_buffer(wanted);
        // Where the large first block cannot be had (a limit on address space, say), it starts smaller.
        while (buffer_ == nullptr && wanted > smallest_buffer) {
            wanted = std::max(smallest_buffer, wanted / 4);
            buffer_ = reserve_large_buffer(wanted);
        }
        if (buffer_ == nullptr) throw std::bad_alloc();
        capacity_ = wanted;
        return;
    }
    char* const grown = grow_reserved_buffer(buffer_, capacity_, usable_, capacity_ * 2);
    if (grown == nullptr) throw std::bad_alloc();
    buffer_ = grown;
    capacity_ *= 2;
}

bool LineReader::fill(LineWatcher* watcher) {
    if (watcher != nullptr && (begin_ != 0 || end_ == capacity_)) watcher->moving();
    if (begin_ != 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) grow();
    tied_.flush();
    // A read takes as much again as the line so far holds, so the bytes held stay within twice the
    // line, however large the file behind it.
    std::size_t ask = std::min(capacity_ - end_, std::max(read_step, end_));
    if (watcher != nullptr) ask = std::min(ask, watched_read_step);
    // Memory is taken from the reservation only as the line needs it; a refusal is memory run out.
    if (end_ + ask > usable_) {
        const std::size_t usable = commit_reserved_buffer(buffer_, capacity_, usable_, end_ + ask);
        if (usable == 0) throw std::bad_alloc();
        usable_ = usable;
    }
    const ReadResult result = source_.read(buffer_ + end_, ask);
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
