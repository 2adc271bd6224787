#include "shift/tables/bound_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/utf8.hpp"

namespace zep {
namespace {

// The characters moved off the scalar values that the checkers test by their screened blocks: all
// but the ASCII ones, which they test by the bytes alone.
CodePointSet screened_off_values(std::int64_t delta) {
    return ascii_part(moved_off_scalar_values(delta)).rest;
}

// The bounds that the checkers screen a block by: where those characters begin and end, and where
// the images of characters grow.
std::vector<ByteBound> checker_bounds(std::int64_t delta) {
    std::vector<ByteBound> bounds;
    const CodePointSet off = screened_off_values(delta);
    for (std::size_t i = 0; i < off.count; ++i) bounds.push_back(byte_bound(off.flips[i]));
    const GrowthBounds growth = growth_bounds(delta);
    for (std::size_t i = 0; i < growth.count; ++i) bounds.push_back(byte_bound(growth.bounds[i]));
    return bounds;
}

// Every character, one by one: is one that the shift moves off the scalar values, not ASCII, left
// in a block read only to `depth`, its lead (or its first two bytes) being no bound's?
bool some_off_character_stays_at(std::int64_t delta, const std::vector<ByteBound>& bounds, Depth depth) {
    const std::size_t deeper = depth == Depth::lead ? 1 : 2;
    for (std::uint32_t c = 0x80; c < 0x110000; ++c) {
        if (!is_valid_shifted_code_point(c) || is_valid_shifted_code_point(c + delta)) continue;
        const std::size_t length = encoded_length(c);
        const ByteBound form = byte_bound_of_length(c, length);
        bool read_deeper = false;
        for (const ByteBound& bound : bounds) {
            read_deeper |= bound.depth > deeper && bound.bytes[0] == form.bytes[0] &&
                           (deeper == 1 || (length > 1 && bound.bytes[1] == form.bytes[1]));
        }
        if (!read_deeper) return true;
    }
    return false;
}

TEST(BoundScreen, OffScalarTestIsLeftOutOnlyWhereNoSuchCharacterCanStay) {
    std::vector<std::int64_t> deltas;
    for (std::int64_t delta = -70; delta <= 70; delta += 7) deltas.push_back(delta);
    for (const std::int64_t delta : {1, 3, 64, 65, 0x800, 0x2000, 0xFFFF, 0x100000, 0x10FFFF}) {
        deltas.push_back(delta);
        deltas.push_back(-delta);
    }
    for (const std::int64_t delta : deltas) {
        const std::vector<ByteBound> bounds = checker_bounds(delta);
        const CodePointSet off = screened_off_values(delta);
        for (const Depth depth : {Depth::lead, Depth::pair}) {
            const bool reachable = reachable_at(off, bounds.data(), bounds.size(), depth);
            EXPECT_EQ(reachable, some_off_character_stays_at(delta, bounds, depth))
                << "delta " << delta << " depth " << static_cast<int>(depth);
        }
        EXPECT_TRUE(reachable_at(off, bounds.data(), bounds.size(), Depth::whole));
    }
    // The small shifts of everyday use, either way, leave the test out of most blocks.
    for (const std::int64_t delta : {1, 3, 7, -1, -3, -7}) {
        const std::vector<ByteBound> bounds = checker_bounds(delta);
        const CodePointSet off = screened_off_values(delta);
        EXPECT_FALSE(reachable_at(off, bounds.data(), bounds.size(), Depth::lead)) << delta;
        EXPECT_FALSE(reachable_at(off, bounds.data(), bounds.size(), Depth::pair)) << delta;
    }
}

TEST(BoundScreen, AsciiPartAndRestMakeTheWholeSet) {
    struct Case {
        std::int64_t delta;
        unsigned low, end;  // the ASCII part expected
    };
    const Case cases[] = {
        {3, 0, 0},
        {-1, 0, 1},
        {-3, 0, 3},
        {-0x7F, 0, 0x7F},
        {-0x80, 0, 0x80},
        {-0x100, 0, 0x80},
        {0xD7A0, 0x60, 0x80},
        {0xD800, 0, 0x80},
        {0xDFF0, 0, 0x10},
        {0x10FF90, 0x70, 0x80},
        {-0x110000, 0, 0x80},
        {0x10FFFF, 0x01, 0x80},
    };
    for (const Case& c : cases) {
        const CodePointSet set = moved_off_scalar_values(c.delta);
        const AsciiPart part = ascii_part(set);
        EXPECT_EQ(part.ascii_low, c.low) << c.delta;
        EXPECT_EQ(part.ascii_end, c.end) << c.delta;
        std::vector<std::uint32_t> probes;
        for (std::uint32_t p = 0; p < 0x1000; ++p) probes.push_back(p);
        for (std::size_t i = 0; i < set.count; ++i) {
            for (const std::uint32_t p : {set.flips[i] - 1, set.flips[i], set.flips[i] + 1}) probes.push_back(p);
        }
        for (const std::uint32_t p : probes) {
            const bool in_ascii = p >= part.ascii_low && p < part.ascii_end;
            EXPECT_EQ(holds(set, p), in_ascii || holds(part.rest, p)) << c.delta << " at " << p;
            if (p < 0x80) {
                EXPECT_FALSE(holds(part.rest, p)) << c.delta << " at " << p;
            }
        }
    }
}

}  // namespace
}  // namespace zep
