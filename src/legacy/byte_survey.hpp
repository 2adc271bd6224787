#pragma once
// One pass over the bytes of a text for the legacy encoder: their range, and how many digits
// their tokens take once moved.

#include <bit>
#include <cstddef>
#include <string_view>

namespace zep {

struct ByteSurvey {
    unsigned char lowest = 0xFF;
    unsigned char highest = 0;
    std::size_t digits = 0;  // of the tokens of all bytes moved by the delta, modulo 256
};

[[nodiscard]] ByteSurvey survey_bytes(std::string_view text, unsigned char delta);

// The number of base-2 digits of a value without leading zeros, one for zero.
constexpr unsigned binary_width(unsigned value) {
    return static_cast<unsigned>(std::bit_width(value | 1u));
}

}  // namespace zep
