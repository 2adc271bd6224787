#include "console/streams.hpp"

#include <algorithm>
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

OutputStream::~OutputStream() {
    flush();
}

void OutputStream::flush() {
    const auto pending = static_cast<std::size_t>(cursor_ - buffer_.get());
    if (pending != 0 && !broken_) broken_ = !write_all(stream_, buffer_.get(), pending);
    cursor_ = buffer_.get();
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

void StandardInput::use_window(const char* from, const char* to) {
    const char* const end = mapping_.data() + mapping_.size();
    if (to > loaded_) {
        const std::size_t ahead = std::min(step, static_cast<std::size_t>(end - loaded_));
        const char* const until = std::max(to, loaded_ + ahead);
        load_mapped_input(loaded_, static_cast<std::size_t>(until - loaded_));
        loaded_ = until;
    }
    if (static_cast<std::size_t>(from - released_) >= step) {
        release_mapped_input(released_, static_cast<std::size_t>(from - released_));
        released_ = from;
    }
}

LineReader::LineReader(InputSource& source, ByteSink& tied) : source_(source), tied_(tied) {}

LineReader::~LineReader() {
    std::free(buffer_);
}

// Lines of a mapped input are handed out in place. Returns true when `line` is set; false when
// the window ended inside a line that reading must complete (the head is then in the buffer).
bool LineReader::read_from_window(std::string_view& line) {
    // The search goes a slice at a time, telling the source each time what it will touch next and
    // that what lies before the window is done with.
    constexpr std::size_t slice = 8 * 1024 * 1024;
    for (std::size_t scanned = 0; scanned < window_.size(); scanned += slice) {
        const std::size_t size = std::min(slice, window_.size() - scanned);
        const char* const from = window_.data() + scanned;
        source_.use_window(window_.data(), from + size);
        if (const void* found = std::memchr(from, '\n', size)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - window_.data());
            line = window_.substr(0, length);
            window_.remove_prefix(length + 1);
            return true;
        }
    }
    const std::string_view head = window_;
    window_ = {};
    if (!fill()) {
        line = head;  // the input ends with this line
        return true;
    }
    put_in_front(head);
    return false;
}

void LineReader::put_in_front(std::string_view head) {
    const std::size_t needed = head.size() + end_;
    if (needed > capacity_) {
        void* moved = std::realloc(buffer_, needed);
        if (moved == nullptr) throw std::bad_alloc();
        buffer_ = static_cast<char*>(moved);
        capacity_ = needed;
    }
    std::memmove(buffer_ + head.size(), buffer_, end_);
    std::memcpy(buffer_, head.data(), head.size());
    end_ = needed;
}

bool LineReader::read_line(std::string_view& line) {
    if (!window_taken_) {
        window_taken_ = true;
        window_ = source_.map_rest();
    }
    if (!window_.empty() && read_from_window(line)) return true;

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
        if (ended_ || failed_ || !fill()) break;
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
    tied_.flush();
    const std::ptrdiff_t count = source_.read(buffer_ + end_, capacity_ - end_);
    if (count > 0) {
        end_ += static_cast<std::size_t>(count);
        return true;
    }
    ended_ = true;
    if (count < 0) failed_ = true;
    return false;
}

}  // namespace zep
