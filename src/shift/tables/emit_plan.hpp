#pragma once
// What the vector emitters of the code-point shift (avx2_level.cpp and
// avx512_level.cpp) work out from the shift before they start, whatever their width, and
// the small steps of their loops that need no vector.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zep {

struct EmitPlan {
    // ASCII bytes from `lowest` to `single_top` stay ASCII (`single`: some do); those up to
    // `double_top` take one or two bytes (`double_fits`: some do). Meaningless where false.
    int lowest = 0;
    int single_top = 0;
    int double_top = 0;
    bool single = false;
    bool double_fits = false;
    bool widening = false;  // some ASCII stays one byte, some takes two
    // A move down (`narrow`): two-byte characters below the bound whose lead byte is `narrow_lead`
    // and second byte one above `narrow_second` become ASCII, and every ASCII character stays so.
    bool narrow = false;
    int narrow_lead = 0;
    int narrow_second = 0;
    // What a byte adds, by its distance from the end of its character: a lead byte all the rest of
    // the shift (modulo 256: the sum stays within its bits), at 0 to 3, a continuation byte its
    // six-bit digit of the shift, at 4 to 7 of `lead_digits` and at 0 to 3 of
    // `continuation_digits`.
    std::array<unsigned char, 16> lead_digits{};
    std::array<unsigned char, 16> continuation_digits{};
    // Which characters the shift gives another length, read from the bytes that adding it in place
    // leaves, by the same index as `lead_digits`. A character keeps its length exactly where its new
    // first byte stays among the first bytes of its length, from `first_low` to `first_high`. A
    // move down can also leave a three- or four-byte character as short as an overlong form, which
    // shows only in its second byte: where that byte's digit is below `least_second`, the first
    // byte counts one lower. A continuation byte (4 to 7) is never resized; a length whose every
    // character the shift resizes, because it moves further than the whole range of that length
    // (and may carry the first byte round by 256 to where it was), has bounds that no byte meets.
    std::array<unsigned char, 16> first_low{};
    std::array<unsigned char, 16> first_high{};
    std::array<unsigned char, 16> least_second{};
};

[[nodiscard]] constexpr EmitPlan emit_plan(std::int64_t delta) {
    EmitPlan plan;
    const std::int64_t lowest = delta < 0 ? -delta : 0;
    const std::int64_t single_top = 0x7F - delta > 0x7F ? 0x7F : 0x7F - delta;
    const std::int64_t double_top = 0x7FF - delta > 0x7F ? 0x7F : 0x7FF - delta;
    plan.single = lowest <= single_top;
    plan.double_fits = lowest <= double_top;
    plan.widening = plan.single && plan.double_fits && single_top < double_top;
    plan.lowest = static_cast<int>(plan.single || plan.double_fits ? lowest : 0);
    plan.single_top = static_cast<int>(plan.single ? single_top : 0);
    plan.double_top = static_cast<int>(plan.double_fits ? double_top : 0);
    plan.narrow = delta < 0;
    const std::int64_t narrow_end = std::min<std::int64_t>(0x80 - delta, 0x800);
    plan.narrow_lead = narrow_end == 0x800 ? 0xE0 : static_cast<int>(0xC0 | narrow_end >> 6);
    plan.narrow_second = narrow_end == 0x800 ? 0x7F : static_cast<int>((0x80 | (narrow_end & 0x3F)) - 1);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int64_t rest = delta >> (6 * k);
        plan.lead_digits[k] = static_cast<unsigned char>(rest & 0xFF);
        plan.lead_digits[4 + k] = plan.continuation_digits[k] = static_cast<unsigned char>(rest & 0x3F);
    }
    struct Length {
        unsigned char low, high, least_second;
        std::int64_t resizes_all;  // the least move larger than the range of the length
    };
    constexpr Length lengths[] = {
        {0x00, 0x7F, 0, 0x80}, {0xC2, 0xDF, 0, 0x800}, {0xE0, 0xEF, 0x20, 0x10000}, {0xF0, 0xF4, 0x10, 0x100000}};
    const std::int64_t distance = delta < 0 ? -delta : delta;
    for (std::size_t i = 0; i < 16; ++i) {
        const bool first_byte = i < std::size(lengths);
        const Length length = first_byte ? lengths[i] : Length{0x00, 0xFF, 0, 0};
        const bool all = first_byte && distance >= length.resizes_all;
        plan.first_low[i] = all ? 0xFF : length.low;
        plan.first_high[i] = all ? 0x00 : length.high;
        plan.least_second[i] = length.least_second;
    }
    return plan;
}

// Where plain and widened blocks of ASCII are both common and follow each other at random, as in
// random ASCII or source code with braces and shift 3, the branch between them goes wrong about
// every other block, which costs more than widening the plain blocks too: a chunk does so when the
// chunk before widened at least a quarter of its ASCII blocks.
[[nodiscard]] constexpr bool widen_every_block(const EmitPlan& plan, int plain, int reshaped) {
    return plan.widening && reshaped != 0 && 4 * reshaped >= plain + reshaped;
}

// The same on the way back, where blocks of ASCII follow at random blocks that hold two-byte
// characters to narrow: the AVX-512 emitter narrows the plain blocks too. (Through the AVX2
// shuffle tables that cost more than the branch does.)
[[nodiscard]] constexpr bool narrow_every_block(const EmitPlan& plan, int plain, int reshaped) {
    return plan.narrow && reshaped != 0 && 4 * reshaped >= plain + reshaped;
}

// After a block written one byte per byte, the character open at its end starts again at its lead
// byte, at most three bytes back, and is written over by the plain code.
inline void back_to_character_start(const unsigned char*& at, char*& out) {
    std::size_t back = 0;
    while (back < 3 && (at[-static_cast<std::ptrdiff_t>(back)] & 0xC0) == 0x80) ++back;
    at -= back;
    out -= back;
}

}  // namespace zep
