#pragma once
// A sink that counts what is written to it and throws it away, so that a benchmark of the
// streaming path measures the transform and not the destination.

#include <cstddef>
#include <vector>

#include "model/byte_sink.hpp"

namespace zep::bench {

class DiscardSink final : public ByteSink {
public:
    DiscardSink() : buffer_(64 * 1024) { rewind(); }

    // Bytes written since the sink was made.
    [[nodiscard]] std::size_t written() const {
        return discarded_ + static_cast<std::size_t>(cursor_ - buffer_.data());
    }

private:
    void make_room(std::size_t n) override {
        discarded_ += static_cast<std::size_t>(cursor_ - buffer_.data());
        if (n > buffer_.size()) buffer_.resize(n);
        rewind();
    }
    void rewind() {
        cursor_ = buffer_.data();
        limit_ = cursor_ + buffer_.size();
    }

    std::vector<char> buffer_;
    std::size_t discarded_ = 0;
};

}  // namespace zep::bench
