#pragma once
// Small pieces shared by the fuzz targets: a reader that carves typed values out of the fuzzer's
// bytes, a sink that hands out exactly the room asked for, and a check that stops the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"
#include "model/byte_sink.hpp"
#include "shift/level.hpp"
#include "splitting/check_ahead.hpp"
#include "support/tuned_operations.hpp"

namespace fuzz {

// Reports a broken property and aborts, so that libFuzzer saves the input that broke it.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

#define FUZZ_CHECK(condition)                                           \
    do {                                                                \
        if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)

// Takes values from the front of the fuzzer's input; an exhausted input yields zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }

    // A shift of any 32-bit value, mostly small ones so that operations can succeed: one byte
    // chooses a width of one to four bytes (sign-extended) or a value from the edges of the ranges.
    std::int32_t shift() {
        using limits = std::numeric_limits<std::int32_t>;
        static constexpr std::int32_t edges[] = {
            0,      1,       -1,    127,    128,     -128,     255,       256,      -255,          -256,         0x7FF,
            0xD800, -0xD800, 0x800, 0xFFFF, 0x10000, 0x10FFFF, -0x10FFFF, 0x110000, limits::max(), limits::min()};
        const std::uint8_t selector = byte();
        if (selector & 0x80) return edges[(selector & 0x7F) % std::size(edges)];
        const unsigned width = 1 + (selector & 0x03);
        std::uint32_t bits = 0;
        for (unsigned i = 0; i < width; ++i) bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        const unsigned unused = 32 - 8 * width;
        // Sign extension through the top bits of the chosen width.
        return static_cast<std::int32_t>(bits << unused) >> unused;
    }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Runs the code-point shift at level number `choice` of those that this processor runs, counted
// round from the plain one (0), so that one corpus covers them all.
inline void choose_shift_level(unsigned choice) {
    static const std::vector<zep::ShiftLevel> levels = zep::available_shift_levels();
    zep::force_shift_level(levels[choice % levels.size()]);
}

// Collects what a transform writes, giving each request for room a heap block of exactly the
// size asked for: a write past the reserved room is a heap overflow that AddressSanitizer reports.
class ExactSink final : public zep::ByteSink {
public:
    ExactSink() = default;
    ~ExactSink() = default;

    std::string take() {
        settle();
        return std::move(collected_);
    }

private:
    void make_room(std::size_t n) override {
        settle();
        block_ = std::make_unique<char[]>(n);
        cursor_ = start_ = block_.get();
        limit_ = cursor_ + n;
    }

    void settle() {
        if (start_ != nullptr) collected_.append(start_, static_cast<std::size_t>(cursor_ - start_));
        start_ = cursor_;
    }

    std::unique_ptr<char[]> block_;
    char* start_ = nullptr;  // first committed byte not yet collected
    std::string collected_;
};

// The text shared out between two cores in pieces of 1 to 16 bytes must give the verdict and the
// output that one core gave; so must a check ahead that is offered the text as it arrives, 1 to 13
// bytes at a time.
inline void compare_shared(zep::OperationMode mode, std::int32_t shift, zep::Direction direction, std::string_view text,
                           const zep::Verdict& verdict, std::string_view output) {
    const zep::Tuning sharing{2, 1 + text.size() % 16, true};
    const zep::Verdict shared = zep::check_operation(mode, shift, direction, text, sharing);
    FUZZ_CHECK(shared.error == verdict.error);
    zep::CheckAhead ahead(zep::route_of(mode, shift, direction), sharing);
    const std::size_t step = 1 + text.size() % 13;
    for (std::size_t arrived = step; arrived < text.size(); arrived += step) ahead.offer(text.substr(0, arrived));
    const zep::Verdict checked_ahead = ahead.finish(text);
    FUZZ_CHECK(checked_ahead.error == verdict.error);
    FUZZ_CHECK(!verdict.ok() || checked_ahead.output_size == verdict.output_size);
    if (!verdict.ok()) return;
    FUZZ_CHECK(shared.output_size == verdict.output_size);
    ExactSink sink;
    zep::emit_operation(mode, shift, direction, text, sink, sharing);
    FUZZ_CHECK(sink.take() == output);
}

}  // namespace fuzz
