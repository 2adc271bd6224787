#pragma once
// The bounds of code_point_bounds.hpp as tables that a vector level looks up by the byte that starts a
// character. The lead byte alone decides every bound of one byte and every bound whose first byte
// differs from it; a bound whose first byte equals it is decided by the second byte, against a
// threshold kept for that lead byte. Only a character whose first two bytes equal those of a bound
// of three or four bytes is left undecided; the level reads such a character whole.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "shift/tables/code_point_bounds.hpp"

namespace zep {

// The bits of an entry of LeadByteTables::base, above the count in the low six.
inline constexpr unsigned char off_member = 0x80;
inline constexpr unsigned char second_decides = 0x40;
inline constexpr unsigned char growth_count = 0x3F;
// The lead bytes of characters of two bytes or more, and those that no valid text holds, from here
// up: the threshold tables are indexed by a lead byte less this.
inline constexpr unsigned lowest_lead = 0xC0;

struct LeadByteTables {
    // For each byte that starts a character: in the low bits (growth_count), the growth bounds that
    // the character reaches by that byte alone; whether by that byte alone it lies among the
    // characters moved off the scalar values (off_member); whether its second byte decides some
    // bound (second_decides).
    std::array<unsigned char, 256> base{};
    // For each lead byte, levels of thresholds, as many levels as the bounds that share a lead byte
    // at most: the character also reaches the bound when its second byte is above the threshold.
    // 0xFF where there is no bound.
    std::size_t growth_levels = 0;
    std::array<std::array<unsigned char, 64>, std::tuple_size_v<decltype(GrowthBounds::bounds)>> growth_second{};
    std::size_t off_levels = 0;
    std::array<std::array<unsigned char, 64>, std::tuple_size_v<decltype(CodePointSet::flips)>> off_second{};
    // The second bytes that leave a character undecided, in levels the same way. 0, which no
    // character has as its second byte, where there is none.
    std::size_t undecided_levels = 0;
    std::array<std::array<unsigned char, 64>,
               std::tuple_size_v<decltype(GrowthBounds::bounds)> + std::tuple_size_v<decltype(CodePointSet::flips)>>
        undecided_second{};
};

namespace lead_byte_detail {

// Puts `value` into the first level whose entry for `lead` is still `empty`.
template <std::size_t levels>
constexpr void put_level(std::array<std::array<unsigned char, 64>, levels>& table, std::size_t& used, unsigned lead,
                         unsigned char value, unsigned char empty) {
    std::size_t level = 0;
    while (table[level][lead - lowest_lead] != empty) ++level;
    table[level][lead - lowest_lead] = value;
    used = std::max(used, level + 1);
}

// The bound at `value`: every starting byte above its lead byte reaches it, and so does its lead
// byte itself when that is all the bound has; for others, `seconds` gets the threshold.
template <std::size_t levels, typename Reach>
constexpr void place(LeadByteTables& tables, std::uint32_t value, Reach reach,
                     std::array<std::array<unsigned char, 64>, levels>& seconds, std::size_t& used) {
    const ByteBound bound = byte_bound(value);
    const unsigned lead = bound.bytes[0];
    for (unsigned byte = bound.depth == 1 ? lead : lead + 1; byte < 256; ++byte) reach(tables.base[byte]);
    if (bound.depth == 1) return;
    tables.base[lead] |= second_decides;
    // Two bytes are reached from the second byte on; with more, only above it, and its equal is
    // undecided.
    const unsigned second = bound.bytes[1];
    put_level(seconds, used, lead, static_cast<unsigned char>(bound.depth == 2 ? second - 1 : second), 0xFF);
    if (bound.depth == 2) return;
    for (std::size_t level = 0; level < tables.undecided_levels; ++level) {
        if (tables.undecided_second[level][lead - lowest_lead] == second) return;
    }
    put_level(tables.undecided_second, tables.undecided_levels, lead, static_cast<unsigned char>(second), 0);
}

}  // namespace lead_byte_detail

// The tables of the bounds where the images of characters grow and of the characters moved off
// the scalar values.
[[nodiscard]] constexpr LeadByteTables lead_byte_tables(const GrowthBounds& growth, const CodePointSet& off) {
    using lead_byte_detail::place;
    LeadByteTables tables;
    for (auto& level : tables.growth_second) level.fill(0xFF);
    for (auto& level : tables.off_second) level.fill(0xFF);
    if (off.at_zero) tables.base.fill(off_member);
    for (std::size_t i = 0; i < growth.count; ++i) {
        place(
            tables, growth.bounds[i], [](unsigned char& entry) { ++entry; }, tables.growth_second,
            tables.growth_levels);
    }
    for (std::size_t i = 0; i < off.count; ++i) {
        place(
            tables, off.flips[i], [](unsigned char& entry) { entry ^= off_member; }, tables.off_second,
            tables.off_levels);
    }
    return tables;
}

}  // namespace zep
