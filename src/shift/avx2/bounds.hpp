#pragma once
// The code-point bounds of code_point_bounds.hpp tested on the bytes of every character in a block of
// 32, without decoding: "this character is X or above" for each bound, and membership of the sets
// that a list of bounds describes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "shift/avx2/bytes.hpp"
#include "shift/tables/bound_screen.hpp"
#include "shift/tables/code_point_bounds.hpp"
#include "shift/vector_blocks.hpp"

namespace zep::avx2 {

// A ByteBound ready for comparing: the bytes with their top bit flipped, so that signed compares
// order them as unsigned bytes.
struct VectorBound {
    std::size_t depth;
    __m256i above[4];   // a byte above this is above the bound at that depth
    __m256i reached;    // the last byte that matters reaches the bound when above this
    __m256i first_cut;  // a character reaches the bound when its lead byte is above this, if no
                        // lead byte equals the bound's first one (or that is all that matters)
    // Read to the second byte, with no character equal to the bound's first two bytes of three or
    // four: a character reaches the bound when its lead byte is above first_cut, or equal to it
    // with the second byte above pair_second (which none is, for a bound of one byte).
    __m256i pair_second;
};

ZEP_TARGET inline __m256i flipped(int byte) {
    return bytes_of(byte ^ 0x80);
}

ZEP_TARGET inline VectorBound vector_bound(std::uint32_t code_point) {
    const ByteBound bound = byte_bound(code_point);
    VectorBound vector{};
    vector.depth = bound.depth;
    for (std::size_t i = 0; i < bound.depth; ++i) vector.above[i] = flipped(bound.bytes[i]);
    vector.reached = flipped(bound.bytes[bound.depth - 1] - 1);
    vector.first_cut = bound.depth == 1 ? vector.reached : vector.above[0];
    vector.pair_second = bound.depth == 1 ? bytes_of(0x7F) : bound.depth == 2 ? vector.reached : vector.above[1];
    return vector;
}

// The block read from each of its first four positions on, that is the first, second, third and
// fourth bytes of the characters that start in it, with their top bit flipped: as many of the four
// as the block needs (see Depth).
struct CharacterBytes {
    __m256i at[4];
};

// All ones where the character that starts there is the bound's code point or above. Meaningless
// on continuation bytes.
ZEP_TARGET inline __m256i above_or_equal_then(const VectorBound& bound, const CharacterBytes& bytes, std::size_t i,
                                              __m256i then) {
    const __m256i above = _mm256_cmpgt_epi8(bytes.at[i], bound.above[i]);
    const __m256i equal = _mm256_cmpeq_epi8(bytes.at[i], bound.above[i]);
    return _mm256_or_si256(above, _mm256_and_si256(equal, then));
}

// All ones where the character that starts there is the bound's code point or above, from the bytes
// read to `depth`. Meaningless on continuation bytes. The depth is a template argument, so that a
// loop over many bounds branches on it once.
template <Depth depth>
ZEP_TARGET inline __m256i reaches_at(const VectorBound& bound, const CharacterBytes& bytes) {
    if constexpr (depth == Depth::lead) {
        return _mm256_cmpgt_epi8(bytes.at[0], bound.first_cut);
    } else if constexpr (depth == Depth::pair) {
        return _mm256_or_si256(_mm256_cmpgt_epi8(bytes.at[0], bound.first_cut),
                               _mm256_and_si256(_mm256_cmpeq_epi8(bytes.at[0], bound.first_cut),
                                                _mm256_cmpgt_epi8(bytes.at[1], bound.pair_second)));
    } else {
        switch (bound.depth) {
            case 1: return _mm256_cmpgt_epi8(bytes.at[0], bound.reached);
            case 2: return above_or_equal_then(bound, bytes, 0, _mm256_cmpgt_epi8(bytes.at[1], bound.reached));
            case 3:
                return above_or_equal_then(
                    bound, bytes, 0,
                    above_or_equal_then(bound, bytes, 1, _mm256_cmpgt_epi8(bytes.at[2], bound.reached)));
            default:
                return above_or_equal_then(
                    bound, bytes, 0,
                    above_or_equal_then(
                        bound, bytes, 1,
                        above_or_equal_then(bound, bytes, 2, _mm256_cmpgt_epi8(bytes.at[3], bound.reached))));
        }
    }
}

// The lookups of ScreenBytes, ready for a block.
struct Screen {
    bool every_block = false;
    __m256i high{};
    __m256i low{};
    std::size_t pairs = 0;
    __m256i pair_first[std::tuple_size_v<decltype(ScreenBytes::pair_first)>]{};
    __m256i pair_second[std::tuple_size_v<decltype(ScreenBytes::pair_second)>]{};
};

ZEP_TARGET inline Screen screen_of(const ByteBound* bounds, std::size_t count) {
    const ScreenBytes bytes = screen_bytes(bounds, count);
    Screen screen;
    screen.every_block = bytes.every_block;
    screen.high = broadcast(bytes.high);
    screen.low = broadcast(bytes.low);
    screen.pairs = bytes.pairs;
    for (std::size_t i = 0; i < bytes.pairs; ++i) {
        screen.pair_first[i] = flipped(bytes.pair_first[i]);
        screen.pair_second[i] = flipped(bytes.pair_second[i]);
    }
    return screen;
}

// The depth that the block at `at` needs, with the bytes loaded that far; `input` is its first
// 32 bytes, with lookahead bytes readable behind them. `pairs_left` carries the run of blocks read
// to their second bytes from block to block.
ZEP_TARGET inline Depth read_to_depth(const Screen& screen, const unsigned char* at, __m256i input,
                                      CharacterBytes& bytes, int& pairs_left) {
    bytes.at[0] = _mm256_xor_si256(input, bytes_of(0x80));
    if (pairs_left > 0) {
        --pairs_left;
    } else if (!screen.every_block) {
        const __m256i hits = _mm256_and_si256(_mm256_shuffle_epi8(screen.high, high_nibbles(input)),
                                              _mm256_shuffle_epi8(screen.low, _mm256_and_si256(input, bytes_of(0x0F))));
        if (_mm256_testz_si256(hits, hits)) return Depth::lead;
        pairs_left = pair_run;
    }
    bytes.at[1] = _mm256_xor_si256(load(at + 1), bytes_of(0x80));
    __m256i undecided = _mm256_setzero_si256();
    for (std::size_t i = 0; i < screen.pairs; ++i) {
        undecided = _mm256_or_si256(undecided, _mm256_and_si256(_mm256_cmpeq_epi8(bytes.at[0], screen.pair_first[i]),
                                                                _mm256_cmpeq_epi8(bytes.at[1], screen.pair_second[i])));
    }
    if (_mm256_testz_si256(undecided, undecided)) return Depth::pair;
    bytes.at[2] = _mm256_xor_si256(load(at + 2), bytes_of(0x80));
    bytes.at[3] = _mm256_xor_si256(load(at + 3), bytes_of(0x80));
    return Depth::whole;
}

using VectorSet = vector_blocks::VectorSet<VectorBound>;

ZEP_TARGET inline VectorSet vector_set(const CodePointSet& set) {
    return vector_blocks::vector_set<VectorBound>(set, vector_bound);
}

// All ones where the character that starts there belongs to the set, from the bytes read to `depth`.
template <Depth depth>
ZEP_TARGET inline __m256i members_at(const VectorSet& set, const CharacterBytes& bytes) {
    __m256i result = set.at_zero ? bytes_of(-1) : _mm256_setzero_si256();
    for (std::size_t i = 0; i < set.count; ++i) {
        result = _mm256_xor_si256(result, reaches_at<depth>(set.flips[i], bytes));
    }
    return result;
}

}  // namespace zep::avx2
