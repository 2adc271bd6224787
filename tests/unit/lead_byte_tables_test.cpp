#include "shift/tables/lead_byte_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "model/utf8.hpp"

namespace zep {
namespace {

struct Reading {
    unsigned grown;  // growth bounds reached
    bool off;        // moved off the scalar values
};

// What the tables say of the character whose bytes begin `form`, read as the checker reads them;
// nothing when they leave it undecided.
std::optional<Reading> read(const LeadByteTables& tables, const ByteBound& form) {
    const unsigned lead = form.bytes[0];
    const unsigned base = tables.base[lead];
    Reading reading{base & growth_count, (base & off_member) != 0};
    if (lead < lowest_lead || (base & second_decides) == 0) return reading;
    const unsigned second = form.bytes[1];
    const std::size_t at = lead - lowest_lead;
    for (std::size_t level = 0; level < tables.undecided_levels; ++level) {
        if (tables.undecided_second[level][at] == second) return std::nullopt;
    }
    for (std::size_t level = 0; level < tables.growth_levels; ++level) {
        reading.grown += second > tables.growth_second[level][at] ? 1u : 0u;
    }
    for (std::size_t level = 0; level < tables.off_levels; ++level) {
        reading.off ^= second > tables.off_second[level][at];
    }
    return reading;
}

// Whether some bound of three bytes or more begins with the first two bytes of `form`.
bool shares_first_two_bytes(const GrowthBounds& growth, const CodePointSet& off, const ByteBound& form) {
    const auto shares = [&form](std::uint32_t value) {
        const ByteBound bound = byte_bound(value);
        return bound.depth > 2 && bound.bytes[0] == form.bytes[0] && bound.bytes[1] == form.bytes[1];
    };
    for (std::size_t i = 0; i < growth.count; ++i) {
        if (shares(growth.bounds[i])) return true;
    }
    for (std::size_t i = 0; i < off.count; ++i) {
        if (shares(off.flips[i])) return true;
    }
    return false;
}

// Every character, for moves of every kind: those of everyday use, those at the length limits and
// across the surrogates, and moves down far enough that several bounds share one lead byte.
TEST(LeadByteTables, DecideEveryCharacterAsItsCodePointDoes) {
    const std::int64_t deltas[] = {1,      -1,      3,       -3,       7,        -7,       0x7F,     -0x7F,    0x80,
                                   -0x80,  0x7FF,   -0x7FF,  0x800,    -0x800,   0x2000,   -0x2000,  0xD800,   -0xD800,
                                   0xFFFF, -0xFFFF, 0x10000, -0x10000, -0x20000, -0x2FFFF, 0x10FFFF, -0x10FFFF};
    for (const std::int64_t delta : deltas) {
        const GrowthBounds growth = growth_bounds(delta);
        const CodePointSet off = moved_off_scalar_values(delta);
        const LeadByteTables tables = lead_byte_tables(growth, off);
        for (std::uint32_t c = 0; c < 0x110000; ++c) {
            if (c == 0xD800) c = 0xE000;
            const ByteBound form = byte_bound_of_length(c, encoded_length(c));
            const std::optional<Reading> reading = read(tables, form);
            if (!reading) {
                ASSERT_TRUE(shares_first_two_bytes(growth, off, form)) << "delta " << delta << " U+" << std::hex << c;
                continue;
            }
            unsigned grown = 0;
            for (std::size_t i = 0; i < growth.count; ++i) grown += c >= growth.bounds[i] ? 1u : 0u;
            ASSERT_EQ(reading->grown, grown) << "delta " << delta << " U+" << std::hex << c;
            ASSERT_EQ(reading->off, holds(off, c)) << "delta " << delta << " U+" << std::hex << c;
        }
    }
}

// Bounds that share a lead byte take a level each.
TEST(LeadByteTables, BoundsThatShareALeadByteTakeALevelEach) {
    // Down by 0x10000: the growth bounds 0x10080, 0x10800 and 0x20000 all begin with 0xF0, and so
    // do the edges of the characters moved off the scalar values, 0x10000, 0x1D800 and 0x1E000.
    const LeadByteTables down = lead_byte_tables(growth_bounds(-0x10000), moved_off_scalar_values(-0x10000));
    EXPECT_EQ(down.growth_levels, 3u);
    EXPECT_EQ(down.off_levels, 3u);
    // Up by 3, every lead byte has one bound at most; the second bytes after 0xED decide whether a
    // character moves into the surrogates, but nothing after the lead bytes of CJK does.
    const LeadByteTables up = lead_byte_tables(growth_bounds(3), moved_off_scalar_values(3));
    EXPECT_EQ(up.growth_levels, 1u);
    EXPECT_EQ(up.off_levels, 1u);
    EXPECT_NE(up.base[0xED] & second_decides, 0);
    EXPECT_EQ(up.base[0xE4] & second_decides, 0);
}

}  // namespace
}  // namespace zep
