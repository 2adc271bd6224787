#pragma once
// The code-point bounds of code_point_bounds.hpp tested on all the bytes of every character in a block
// of 64, without decoding: "this character is X or above" for each bound, and membership of the
// sets that a list of bounds describes. Bytes compare as unsigned; each answer is a mask of lanes.
// The checker needs this only for the few characters that their first two bytes leave undecided
// (lead_byte_tables.hpp).

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "shift/avx512/bytes.hpp"
#include "shift/tables/code_point_bounds.hpp"
#include "shift/vector_blocks.hpp"

namespace zep::ZEP_AVX512_NAMESPACE {

// A ByteBound ready for comparing.
struct VectorBound {
    std::size_t depth;
    __m512i above[4];  // a byte above this is above the bound at that depth
    __m512i reached;   // the last byte that matters reaches the bound when above this
};

ZEP_TARGET inline VectorBound vector_bound(std::uint32_t code_point) {
    const ByteBound bound = byte_bound(code_point);
    VectorBound vector{};
    vector.depth = bound.depth;
    for (std::size_t i = 0; i < bound.depth; ++i) vector.above[i] = bytes_of(bound.bytes[i]);
    // The last byte that matters is above 0 for a bound of one byte and above 0x80 for a longer one.
    vector.reached = bytes_of(bound.bytes[bound.depth - 1] - 1);
    return vector;
}

// The block read from each of its first four positions on: the first, second, third and fourth
// bytes of the characters that start in it.
struct CharacterBytes {
    __m512i at[4];
};

ZEP_TARGET inline Mask above(__m512i bytes, __m512i bound) {
    return _mm512_cmpgt_epu8_mask(bytes, bound);
}

ZEP_TARGET inline Mask equal(__m512i bytes, __m512i bound) {
    return _mm512_cmpeq_epi8_mask(bytes, bound);
}

// The lanes where the character that starts there is the bound's code point or above.
// Meaningless on continuation bytes.
ZEP_TARGET inline Mask reaches(const VectorBound& bound, const CharacterBytes& bytes) {
    // From the last byte that matters back to the lead: above, or equal and the rest reaches.
    Mask reached = above(bytes.at[bound.depth - 1], bound.reached);
    for (std::size_t i = bound.depth - 1; i-- > 0;) {
        reached = above(bytes.at[i], bound.above[i]) | (equal(bytes.at[i], bound.above[i]) & reached);
    }
    return reached;
}

using VectorSet = vector_blocks::VectorSet<VectorBound>;

ZEP_TARGET inline VectorSet vector_set(const CodePointSet& set) {
    return vector_blocks::vector_set<VectorBound>(set, vector_bound);
}

// The lanes where the character that starts there belongs to the set.
ZEP_TARGET inline Mask members(const VectorSet& set, const CharacterBytes& bytes) {
    Mask result = set.at_zero ? ~Mask{0} : 0;
    for (std::size_t i = 0; i < set.count; ++i) result ^= reaches(set.flips[i], bytes);
    return result;
}

}  // namespace zep::ZEP_AVX512_NAMESPACE
