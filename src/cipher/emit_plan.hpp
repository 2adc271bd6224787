#pragma once
// What the vector emitters of the code-point shift (shift_kernels_avx2.cpp and
// shift_kernels_avx512.cpp) work out from the shift before they start, whatever their width, and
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
    return plan;
}

// Where plain and widened blocks of ASCII are both common and follow each other at random, as in
// random ASCII or source code with braces and shift 3, the branch between them goes wrong about
// every other block, which costs more than widening the plain blocks too: a chunk does so when the
// chunk before widened at least a quarter of its ASCII blocks. (Narrowing plain blocks on the way
// back through the AVX2 shuffle tables cost more than the branch does; with AVX-512 it is untried.)
[[nodiscard]] constexpr bool widen_every_block(const EmitPlan& plan, int plain, int reshaped) {
    return plan.widening && reshaped != 0 && 4 * reshaped >= plain + reshaped;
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
