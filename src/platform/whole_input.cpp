#include "platform/whole_input.hpp"

#include <algorithm>
#include <cstdint>
#include <new>

namespace zep {
namespace {

// As for a line: one block of address space large enough for most inputs from the start, of which
// only what is read into is ever backed by memory; a read takes as much again as is held, or a
// step, and a watched text a step at most, so that the watcher finds the newest bytes in the cache.
constexpr std::size_t read_step = 64 * 1024;
constexpr std::size_t watched_read_step = 1024 * 1024;
constexpr std::size_t largest_first_buffer =
    sizeof(void*) >= 8 ? static_cast<std::size_t>(std::uint64_t{1} << 32) : std::size_t{1} << 30;

}  // namespace

WholeInput::~WholeInput() {
    release_large_buffer(buffer_, capacity_);
}

void WholeInput::grow(LineWatcher* watcher) {
    if (capacity_ == 0) {
        // The size a file says it has, and a byte to find its end without growing.
        std::size_t wanted = std::clamp(source_.size_hint() + 1, read_step, largest_first_buffer);
        buffer_ = allocate_large_buffer(wanted);
        while (buffer_ == nullptr && wanted > read_step) {
            wanted = std::max(read_step, wanted / 4);
            buffer_ = allocate_large_buffer(wanted);
        }
        if (buffer_ == nullptr) throw std::bad_alloc();
        capacity_ = wanted;
        return;
    }
    if (watcher != nullptr) watcher->moving();
    char* const grown = grow_large_buffer(buffer_, capacity_, capacity_ * 2);
    if (grown == nullptr) throw std::bad_alloc();
    buffer_ = grown;
    capacity_ *= 2;
}

bool WholeInput::read_all(LineWatcher* watcher) {
    for (;;) {
        if (size_ == capacity_) grow(watcher);
        std::size_t ask = std::min(capacity_ - size_, std::max(read_step, size_));
        if (watcher != nullptr) ask = std::min(ask, watched_read_step);
        const ReadResult result = source_.read(buffer_ + size_, ask);
        if (result.count == 0) {
            error_ = result.error;
            return result.error.fault == IoFault::None;
        }
        size_ += result.count;
        if (watcher != nullptr) watcher->growing(text());
    }
}

}  // namespace zep
