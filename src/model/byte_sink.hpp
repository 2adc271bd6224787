#pragma once
// A destination for bytes that hands out room to write into, so that transforms can write their
// output directly without an intermediate copy. It needs only the standard library, so that the
// codecs can write to the console's streams without knowing them.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zep {

class ByteSink {
public:
    // The most that a transform reserves at once; its output arrives in pieces no larger.
    static constexpr std::size_t largest_reservation = 64 * 1024;

    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    // Returns room for at least `n` bytes; write into it and hand the end back to `commit`.
    [[nodiscard]] char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(limit_ - cursor_) < n) make_room(n);
        return cursor_;
    }
    void commit(char* end) { cursor_ = end; }

    void put(std::string_view bytes) {
        if (bytes.empty()) return;
        char* at = reserve(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        commit(at + bytes.size());
    }
    void put(char byte) {
        char* at = reserve(1);
        *at = byte;
        commit(at + 1);
    }

    // Like put, for bytes that stay where they are until this returns: a sink that writes its bytes
    // out may write these from where they are instead of copying them first.
    virtual void put_in_place(std::string_view bytes) { put(bytes); }

    // Passes what was written on to where it goes, for sinks that hold it back.
    virtual void flush() {}

protected:
    ~ByteSink() = default;
    // Must leave at least `n` bytes between cursor_ and limit_.
    virtual void make_room(std::size_t n) = 0;

    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

// Collects everything written into a string.
class StringSink final : public ByteSink {
public:
    // Room for the expected size and one more reservation, so that an exact estimate never grows.
    explicit StringSink(std::size_t expected_size = 0) { grow(expected_size + largest_reservation); }

    // Hands over what was written; the sink is empty afterwards.
    [[nodiscard]] std::string take() {
        buffer_.resize(static_cast<std::size_t>(cursor_ - buffer_.data()));
        cursor_ = limit_ = nullptr;
        return std::move(buffer_);
    }

private:
    void make_room(std::size_t n) override { grow(used() + n); }
    [[nodiscard]] std::size_t used() const { return cursor_ ? static_cast<std::size_t>(cursor_ - buffer_.data()) : 0; }
    void grow(std::size_t capacity) {
        const std::size_t keep = used();
        if (capacity > buffer_.size()) buffer_.resize(std::max(capacity, buffer_.size() * 2));
        cursor_ = buffer_.data() + keep;
        limit_ = buffer_.data() + buffer_.size();
    }

    std::string buffer_;
};

}  // namespace zep
