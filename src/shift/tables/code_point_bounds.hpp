#pragma once
// Where a shift changes a character's UTF-8 length or moves it off the scalar values, stated as
// bounds on the code points of the input. UTF-8 keeps code-point order, so a kernel tests these
// bounds on the bytes of each character (see ByteBound) without decoding it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/utf8.hpp"

namespace zep {

// One past the largest code point.
inline constexpr std::int64_t code_space_end = 0x110000;

// A code point X as the bytes that decide "this character is X or above": the UTF-8 form of X,
// without trailing 0x80 bytes, which every continuation byte reaches anyway. A character whose
// lead byte is above bytes[0] is above X; one whose lead equals it has the same length as X and
// is compared on its next bytes the same way.
struct ByteBound {
    std::size_t depth = 0;  // 1 to 4 bytes that matter
    std::array<unsigned char, 4> bytes{};
};

// The UTF-8 form of `value`, all `length` bytes of it.
[[nodiscard]] constexpr ByteBound byte_bound_of_length(std::uint32_t value, std::size_t length) {
    ByteBound bound;
    const unsigned lead_marks[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    bound.bytes[0] = static_cast<unsigned char>(lead_marks[length] | value >> (6 * (length - 1)));
    for (std::size_t i = 1; i < length; ++i) {
        bound.bytes[i] = static_cast<unsigned char>(0x80 | (value >> (6 * (length - 1 - i)) & 0x3F));
    }
    bound.depth = length;
    return bound;
}

// `value` lies in (0, code_space_end). Surrogate values are encoded like others: no input holds
// them, and their place in the byte order is where their code points would be.
[[nodiscard]] constexpr ByteBound byte_bound(std::uint32_t value) {
    ByteBound bound = byte_bound_of_length(value, encoded_length(value));
    while (bound.depth > 1 && bound.bytes[bound.depth - 1] == 0x80) --bound.depth;
    return bound;
}

// A property of a character's code point that a shift makes piecewise constant: its value at 0
// and the code points where it flips. A character has the property when it lies above an odd
// number of flips, counted from `at_zero`.
struct CodePointSet {
    bool at_zero = false;
    std::size_t count = 0;
    std::array<std::uint32_t, 10> flips{};
};

// Whether the set holds `code_point`.
[[nodiscard]] constexpr bool holds(const CodePointSet& set, std::uint32_t code_point) {
    bool inside = set.at_zero;
    for (std::size_t i = 0; i < set.count; ++i) inside ^= code_point >= set.flips[i];
    return inside;
}

// The moves of `delta` after which a code point may change in a way that matters: its own length
// boundaries, those of its image, and the edges of the scalar values seen from the input. The
// property tells whether a code point belongs to the set.
template <typename Property>
[[nodiscard]] constexpr CodePointSet code_point_set(std::int64_t delta, Property has) {
    const std::int64_t candidates[] = {
        0x80,   0x800,          0x10000,        0x80 - delta,          0x800 - delta, 0x10000 - delta,
        -delta, 0xD800 - delta, 0xE000 - delta, code_space_end - delta};
    std::array<std::int64_t, std::size(candidates) + 1> starts{};
    std::size_t n = 0;
    for (const std::int64_t point : candidates) {
        if (point > 0 && point < code_space_end) starts[n++] = point;
    }
    std::sort(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(n));
    n = static_cast<std::size_t>(std::unique(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(n)) -
                                 starts.begin());
    starts[n] = code_space_end;

    CodePointSet set;
    set.at_zero = has(0);
    bool current = set.at_zero;
    for (std::size_t i = 0; i < n; ++i) {
        // No input holds a surrogate: a piece that starts among them is tested at 0xE000 and
        // flips there, where its first possible character is, or not at all when it ends first.
        std::int64_t first = starts[i];
        if (first >= 0xD800 && first <= 0xDFFF) first = 0xE000;
        if (first >= starts[i + 1]) continue;
        if (has(first) != current) {
            current = !current;
            set.flips[set.count++] = static_cast<std::uint32_t>(first);
        }
    }
    return set;
}

// The characters whose image under `delta` is no scalar value.
[[nodiscard]] constexpr CodePointSet moved_off_scalar_values(std::int64_t delta) {
    return code_point_set(
        delta, [delta](std::int64_t code_point) { return !is_valid_shifted_code_point(code_point + delta); });
}

// A set parted into its ASCII members, from `ascii_low` up to `ascii_end`, and the rest. An ASCII
// byte is always a character of its own, so the vector code tests the first part on the bytes
// alone, and the rest only in blocks that can hold one of its members.
struct AsciiPart {
    unsigned char ascii_low = 0;
    unsigned char ascii_end = 0;  // ascii_low when there is no ASCII member
    CodePointSet rest;
};

// The parts of `set`; all of it stays in the rest when its ASCII members are not one run (which
// no set of characters moved off the scalar values is) or the rest would need another flip.
[[nodiscard]] constexpr AsciiPart ascii_part(const CodePointSet& set) {
    constexpr std::uint32_t ascii_end = 0x80;
    AsciiPart part;
    std::uint32_t c = 0;
    while (c < ascii_end && !holds(set, c)) ++c;
    const std::uint32_t low = c;
    while (c < ascii_end && holds(set, c)) ++c;
    const std::uint32_t end = c;
    while (c < ascii_end && !holds(set, c)) ++c;
    if (c < ascii_end || low == end) return {0, 0, set};
    if (holds(set, ascii_end)) part.rest.flips[part.rest.count++] = ascii_end;
    for (std::size_t i = 0; i < set.count; ++i) {
        if (set.flips[i] <= ascii_end) continue;
        if (part.rest.count == part.rest.flips.size()) return {0, 0, set};
        part.rest.flips[part.rest.count++] = set.flips[i];
    }
    part.ascii_low = static_cast<unsigned char>(low);
    part.ascii_end = static_cast<unsigned char>(end);
    return part;
}

// The size of the output as characters counted above bounds: every character gives one byte,
// plus one for each of 0x80, 0x800 and 0x10000 that its image reaches, that is for each bound
// `limit - delta` that the character reaches. Bounds at or below 0 are reached by all characters
// (`everywhere`), those past the code space by none; the rest are listed.
struct GrowthBounds {
    std::size_t everywhere = 0;
    std::size_t count = 0;
    std::array<std::uint32_t, 3> bounds{};
};

[[nodiscard]] constexpr GrowthBounds growth_bounds(std::int64_t delta) {
    GrowthBounds growth;
    for (const std::int64_t limit : {0x80, 0x800, 0x10000}) {
        const std::int64_t bound = limit - delta;
        if (bound <= 0) {
            ++growth.everywhere;
        } else if (bound < code_space_end) {
            growth.bounds[growth.count++] = static_cast<std::uint32_t>(bound);
        }
    }
    return growth;
}

// A vector kernel reads a block to the second bytes of its characters only where some lead byte
// needs them; once a block has, the next ones are read to them without asking, for this many
// blocks: in text where such lead bytes are common (Chinese punctuation, for one) the reading costs
// less than a branch that goes either way at random.
inline constexpr int pair_run = 16;

}  // namespace zep
