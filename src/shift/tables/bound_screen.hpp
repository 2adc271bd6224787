#pragma once
// Which bytes of each character a block needs to decide every bound of a list (code_point_bounds.hpp),
// found from its lead bytes before the deeper bytes are read. The vector levels build their
// lookups from these bytes.

#include <array>
#include <cstddef>

#include "shift/tables/code_point_bounds.hpp"

namespace zep {

// How many bytes of each character decide every bound in a block: the lead byte when no lead
// equals the first byte of a bound that goes deeper; the first two when no character begins
// with the first two bytes of a bound that goes deeper still; else all.
enum class Depth { lead, pair, whole };

// The blocks that hold a lead byte equal to the first byte of some bound with more than one byte
// are found by a lookup of each nibble: every high nibble of such a byte has a bit, and the low
// nibble's entry has the bits of the high nibbles that it pairs with (with more than eight high
// nibbles the lookup would not be exact, and every block counts as such a block). Those blocks are
// compared with the first two bytes of each bound of three or four.
struct ScreenBytes {
    bool every_block = false;
    std::array<unsigned char, 16> high{};
    std::array<unsigned char, 16> low{};
    std::size_t pairs = 0;
    std::array<unsigned char, 13> pair_first{};
    std::array<unsigned char, 13> pair_second{};
};

[[nodiscard]] constexpr ScreenBytes screen_bytes(const ByteBound* bounds, std::size_t count) {
    ScreenBytes screen;
    unsigned next_bit = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (bounds[i].depth == 1) continue;
        const unsigned byte = bounds[i].bytes[0];
        if (bounds[i].depth > 2) {
            bool known = false;
            for (std::size_t k = 0; k < i; ++k) {
                known |= bounds[k].depth > 2 && bounds[k].bytes[0] == byte && bounds[k].bytes[1] == bounds[i].bytes[1];
            }
            if (!known) {
                screen.pair_first[screen.pairs] = static_cast<unsigned char>(byte);
                screen.pair_second[screen.pairs++] = bounds[i].bytes[1];
            }
        }
        if (screen.every_block) continue;
        if (screen.high[byte >> 4] == 0) {
            if (next_bit == 8) {
                screen.every_block = true;
                continue;
            }
            screen.high[byte >> 4] = static_cast<unsigned char>(1u << next_bit++);
        }
        screen.low[byte & 0x0F] = static_cast<unsigned char>(screen.low[byte & 0x0F] | screen.high[byte >> 4]);
    }
    return screen;
}

// Whether a block read only to `depth` can hold a character of valid UTF-8 that belongs to `set`,
// for a block screened by `bounds` as above: read to its lead bytes, it holds no character whose
// lead is the first byte of a bound of two bytes or more; read to its second bytes, none that
// begins with the first two bytes of a bound of three or four. Where every member of the set is
// such a character, the set needs no test in those blocks. A block read whole may hold any.
[[nodiscard]] constexpr bool reachable_at(const CodePointSet& set, const ByteBound* bounds, std::size_t count,
                                          Depth depth) {
    if (depth == Depth::whole) return true;
    const std::size_t deeper = depth == Depth::lead ? 1 : 2;
    bool inside = set.at_zero;
    std::uint32_t from = 0;
    for (std::size_t i = 0; i <= set.count; ++i) {
        const std::uint32_t to = i < set.count ? set.flips[i] : static_cast<std::uint32_t>(code_space_end);
        for (std::uint32_t c = from; inside && c < to;) {
            if (c >= 0xD800 && c < 0xE000) {
                c = 0xE000;
                continue;
            }
            const std::size_t length = encoded_length(c);
            const ByteBound form = byte_bound_of_length(c, length);
            bool read_deeper = false;
            for (std::size_t k = 0; k < count; ++k) {
                read_deeper |= bounds[k].depth > deeper && bounds[k].bytes[0] == form.bytes[0] &&
                               (deeper == 1 || bounds[k].bytes[1] == form.bytes[1]);
            }
            if (!read_deeper) return true;
            // On to the first character with another lead, or other first two bytes.
            const std::size_t shift = 6 * (length - deeper);
            c = ((c >> shift) + 1) << shift;
        }
        inside = !inside;
        from = to;
    }
    return false;
}

}  // namespace zep
