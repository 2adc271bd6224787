#pragma once
// The code-point bounds of shift_windows.hpp tested on the bytes of every character in a block of
// 64, without decoding: "this character is X or above" for each bound, and membership of the sets
// that a list of bounds describes. Bytes compare as unsigned; each answer is a mask of lanes.

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "cipher/avx512_bytes.hpp"
#include "cipher/bound_screen.hpp"
#include "cipher/shift_windows.hpp"

namespace zep::avx512 {

// A ByteBound ready for comparing.
struct VectorBound {
    std::size_t depth;
    __m512i above[4];   // a byte above this is above the bound at that depth
    __m512i reached;    // the last byte that matters reaches the bound when above this
    __m512i first_cut;  // a character reaches the bound when its lead byte is above this, if no
                        // lead byte equals the bound's first one (or that is all that matters)
    // Read to the second byte, with no character equal to the bound's first two bytes of three or
    // four: a character reaches the bound when its lead byte is above first_cut, or equal to it
    // with the second byte above pair_second (which none is, for a bound of one byte).
    __m512i pair_second;
};

ZEP_AVX512 inline VectorBound vector_bound(std::uint32_t code_point) {
    const ByteBound bound = byte_bound(code_point);
    VectorBound vector{};
    vector.depth = bound.depth;
    for (std::size_t i = 0; i < bound.depth; ++i) vector.above[i] = bytes_of(bound.bytes[i]);
    // The last byte that matters is above 0 for a bound of one byte and above 0x80 for a longer one.
    vector.reached = bytes_of(bound.bytes[bound.depth - 1] - 1);
    vector.first_cut = bound.depth == 1 ? vector.reached : vector.above[0];
    vector.pair_second = bound.depth == 1 ? bytes_of(0xFF) : bound.depth == 2 ? vector.reached : vector.above[1];
    return vector;
}

// The bytes from each position on: as many of the four as the block needs (see Depth).
struct Window {
    __m512i at[4];
};

ZEP_AVX512 inline Mask above(__m512i bytes, __m512i bound) {
    return _mm512_cmpgt_epu8_mask(bytes, bound);
}

ZEP_AVX512 inline Mask equal(__m512i bytes, __m512i bound) {
    return _mm512_cmpeq_epi8_mask(bytes, bound);
}

// The lanes where the character that starts there is the bound's code point or above, from a
// window read to `depth`. Meaningless on continuation bytes. The depth is a template argument, so
// that a loop over many bounds branches on it once.
template <Depth depth>
ZEP_AVX512 inline Mask reaches_at(const VectorBound& bound, const Window& window) {
    if constexpr (depth == Depth::lead) {
        return above(window.at[0], bound.first_cut);
    } else if constexpr (depth == Depth::pair) {
        return above(window.at[0], bound.first_cut) |
               (equal(window.at[0], bound.first_cut) & above(window.at[1], bound.pair_second));
    } else {
        // From the last byte that matters back to the lead: above, or equal and the rest reaches.
        Mask reached = above(window.at[bound.depth - 1], bound.reached);
        for (std::size_t i = bound.depth - 1; i-- > 0;) {
            reached = above(window.at[i], bound.above[i]) | (equal(window.at[i], bound.above[i]) & reached);
        }
        return reached;
    }
}

// The lookups of ScreenBytes, ready for a block.
struct Screen {
    bool every_block = false;
    __m512i high{};
    __m512i low{};
    std::size_t pairs = 0;
    __m512i pair_first[std::tuple_size_v<decltype(ScreenBytes::pair_first)>]{};
    __m512i pair_second[std::tuple_size_v<decltype(ScreenBytes::pair_second)>]{};
};

ZEP_AVX512 inline Screen screen_of(const ByteBound* bounds, std::size_t count) {
    const ScreenBytes bytes = screen_bytes(bounds, count);
    Screen screen;
    screen.every_block = bytes.every_block;
    screen.high = table_of(bytes.high);
    screen.low = table_of(bytes.low);
    screen.pairs = bytes.pairs;
    for (std::size_t i = 0; i < bytes.pairs; ++i) {
        screen.pair_first[i] = bytes_of(bytes.pair_first[i]);
        screen.pair_second[i] = bytes_of(bytes.pair_second[i]);
    }
    return screen;
}

// The depth that the block at `at` needs, with the window loaded that far; `input` is its first
// 64 bytes, with three bytes readable behind them. `pairs_left` carries the run of blocks read to
// their second bytes from block to block.
ZEP_AVX512 inline Depth read_window(const Screen& screen, const unsigned char* at, __m512i input, Window& window,
                                    int& pairs_left) {
    window.at[0] = input;
    if (pairs_left > 0) {
        --pairs_left;
    } else if (!screen.every_block) {
        const __m512i hits = _mm512_and_si512(_mm512_shuffle_epi8(screen.high, high_nibbles(input)),
                                              _mm512_shuffle_epi8(screen.low, low_nibbles(input)));
        if (_mm512_test_epi8_mask(hits, hits) == 0) return Depth::lead;
        pairs_left = pair_run;
    }
    window.at[1] = load(at + 1);
    Mask undecided = 0;
    for (std::size_t i = 0; i < screen.pairs; ++i) {
        undecided |= equal(window.at[0], screen.pair_first[i]) & equal(window.at[1], screen.pair_second[i]);
    }
    if (undecided == 0) return Depth::pair;
    window.at[2] = load(at + 2);
    window.at[3] = load(at + 3);
    return Depth::whole;
}

struct VectorSet {
    bool at_zero;
    std::size_t count;
    VectorBound flips[std::tuple_size_v<decltype(CodePointSet::flips)>];
};

ZEP_AVX512 inline VectorSet vector_set(const CodePointSet& set) {
    VectorSet vector{};
    vector.at_zero = set.at_zero;
    vector.count = set.count;
    for (std::size_t i = 0; i < set.count; ++i) vector.flips[i] = vector_bound(set.flips[i]);
    return vector;
}

// The lanes where the character that starts there belongs to the set, from a window read to
// `depth`.
template <Depth depth>
ZEP_AVX512 inline Mask members_at(const VectorSet& set, const Window& window) {
    Mask result = set.at_zero ? ~Mask{0} : 0;
    for (std::size_t i = 0; i < set.count; ++i) result ^= reaches_at<depth>(set.flips[i], window);
    return result;
}

}  // namespace zep::avx512
