#include "cipher/bound_screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cipher/utf8.hpp"

namespace zep {
namespace {

// The bounds that the checkers screen a block by: where characters move off the scalar values, and
// where their images grow.
std::vector<ByteBound> checker_bounds(std::int64_t delta) {
    std::vector<ByteBound> bounds;
    const CodePointSet off = moved_off_scalar_values(delta);
    for (std::size_t i = 0; i < off.count; ++i) bounds.push_back(byte_bound(off.flips[i]));
    const GrowthBounds growth = growth_bounds(delta);
    for (std::size_t i = 0; i < growth.count; ++i) bounds.push_back(byte_bound(growth.bounds[i]));
    return bounds;
}

// Every character, one by one: is one that the shift moves off the scalar values left in a block
// read only to `depth`, its lead (or its first two bytes) being no bound's?
bool some_off_character_stays_at(std::int64_t delta, const std::vector<ByteBound>& bounds, Depth depth) {
    const std::size_t deeper = depth == Depth::lead ? 1 : 2;
    for (std::uint32_t c = 0; c < 0x110000; ++c) {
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
        const CodePointSet off = moved_off_scalar_values(delta);
        for (const Depth depth : {Depth::lead, Depth::pair}) {
            const bool reachable = reachable_at(off, bounds.data(), bounds.size(), depth);
            EXPECT_EQ(reachable, some_off_character_stays_at(delta, bounds, depth))
                << "delta " << delta << " depth " << static_cast<int>(depth);
        }
        EXPECT_TRUE(reachable_at(off, bounds.data(), bounds.size(), Depth::whole));
    }
    // The small shifts of everyday use leave the test out of most blocks.
    for (const std::int64_t delta : {1, 3, 7}) {
        const std::vector<ByteBound> bounds = checker_bounds(delta);
        const CodePointSet off = moved_off_scalar_values(delta);
        EXPECT_FALSE(reachable_at(off, bounds.data(), bounds.size(), Depth::lead)) << delta;
        EXPECT_FALSE(reachable_at(off, bounds.data(), bounds.size(), Depth::pair)) << delta;
    }
}

}  // namespace
}  // namespace zep
