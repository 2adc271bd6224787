#pragma once
// The shapes that the vector levels of the shift (avx2/, avx512/) share, written once over a
// level's traits; each level keeps the block steps that differ on purpose. Included by a level's
// source after its target.hpp, whose ZEP_TARGET marks these functions for the level's
// instructions. A level's traits (its level_traits.hpp) give:
//
//   Vector, Bits                 a block of bytes, and a bit per byte of it
//   block                        the bytes of a block
//   load(at), store(out, v)      a block from any address, and to one
//   first_lanes(count)           the lanes of the first `count` bytes (count may be negative or
//                                above block), as the checker's step takes them
//   utf8_errors(input, previous) nonzero bytes where `input`, read after `previous`, is no UTF-8
//   either(a, b), any(v)         the bytes of two blocks ored, and whether a block has a nonzero one
//
// The chunk loop of each emitter's run stays in its level: written once here, over a chunk that
// the level's block loop moves through, GCC 12 laid out and allocated the block loops otherwise,
// and the plain ASCII blocks took 2 to 7 % longer.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "model/force_inline.hpp"
#include "model/operation.hpp"
#include "shift/levels.hpp"
#include "shift/tables/code_point_bounds.hpp"
#include "texts/fixed_texts.hpp"

#ifndef ZEP_TARGET
#error "include the level's target.hpp first"
#endif

namespace zep::vector_blocks {

// The vector loops read three bytes past each block: the rest of a character that starts in it.
inline constexpr std::size_t lookahead = 3;
// The hardware prefetcher of some virtual machines does not keep these loops fed.
inline constexpr std::size_t prefetch_distance = 2048;

// A CodePointSet with its bounds ready for comparing, in the form of a level's VectorBound.
template <typename VectorBound>
struct VectorSet {
    bool at_zero;
    std::size_t count;
    VectorBound flips[std::tuple_size_v<decltype(CodePointSet::flips)>];
};

template <typename VectorBound, typename MakeBound>
ZEP_TARGET inline VectorSet<VectorBound> vector_set(const CodePointSet& set, MakeBound vector_bound) {
    VectorSet<VectorBound> vector{};
    vector.at_zero = set.at_zero;
    vector.count = set.count;
    for (std::size_t i = 0; i < set.count; ++i) vector.flips[i] = vector_bound(set.flips[i]);
    return vector;
}

// The UTF-8 faults that the check has found so far, and the block read last, whose end comes in
// front of the next; value-initialised: none, and no block before the first.
template <typename Level>
struct Utf8Faults {
    using Vector = typename Level::Vector;
    Vector faults, previous;

    // The next block.
    ZEP_FORCE_INLINE ZEP_TARGET void add(Vector input) { add(input, Level::utf8_errors(input, previous)); }
    // The next block, whose faults the level found another way (one that holds for this block).
    ZEP_FORCE_INLINE ZEP_TARGET void add(Vector input, Vector found) {
        faults = Level::either(faults, found);
        previous = input;
    }
    ZEP_TARGET bool any() const { return Level::any(faults); }
};

// The check's verdict: the UTF-8 comes first, then the characters moved off the scalar values;
// with neither, the output's size.
template <typename Level>
ZEP_TARGET inline Verdict verdict_of(const Utf8Faults<Level>& utf8, bool off_scalar_values, std::size_t size) {
    if (utf8.any()) return {messages::invalid_utf8, 0};
    if (off_scalar_values) return {messages::code_point_out_of_range, 0};
    return {{}, size};
}

// The check's last bytes, fewer than a block and its lookahead from `at` to `end`, stepped
// through with zeros behind them, which also end a character cut off by the end of the text.
template <typename Level, typename Checker, typename Findings>
ZEP_TARGET inline void check_rest(const Checker& checker, const unsigned char* at, const unsigned char* end,
                                  Findings& found) {
    unsigned char rest[3 * Level::block] = {};
    const auto left = static_cast<std::size_t>(end - at);
    if (left != 0) std::memcpy(rest, at, left);
    for (std::size_t offset = 0; offset < left + lookahead; offset += Level::block) {
        checker.step(rest + offset,
                     Level::first_lanes(static_cast<std::ptrdiff_t>(left) - static_cast<std::ptrdiff_t>(offset)),
                     found);
    }
}

// A block with a few characters that change length (`changed`, their first bytes): the others are
// done in place (`moved_block`), and the stretches between them copied from there around what the
// plain code writes for those few. Moves `at` past the block, or past the character of the plain
// code that ends behind it; `open` tells whether the block's last character was left open.
template <typename Level>
ZEP_TARGET inline char* emit_around(const unsigned char*& at, typename Level::Vector moved_block,
                                    typename Level::Bits changed, const unsigned char* end, std::int64_t delta,
                                    bool& open, char* out) {
    constexpr std::size_t block = Level::block;
    unsigned char moved[2 * block];
    Level::store(reinterpret_cast<char*>(moved), moved_block);
    std::size_t done = 0;
    for (; changed != 0; changed &= changed - 1) {
        const auto next = static_cast<std::size_t>(std::countr_zero(changed));
        // Only bytes that are no character let the plain code run past the next start.
        if (next < done) continue;
        Level::store(out, Level::load(moved + done));
        out += next - done;
        done = static_cast<std::size_t>(emit_characters(at + next, at + next + 1, end, delta, out) - at);
    }
    open = done < block;
    if (open) {
        Level::store(out, Level::load(moved + done));
        out += block - done;
        done = block;
    }
    at += done;
    return out;
}

}  // namespace zep::vector_blocks
