#pragma once
// A quick test that no character in a block of 32 is one that the shift changes, for the common
// shifts whose windows of changed characters are narrow: such a window holds a few ASCII bytes, or
// characters that share a lead byte, or a lead byte and a second byte. A block that holds none of
// these is surely unchanged; one that does is tested exactly (shift_bounds_avx2.hpp). The test errs
// only the safe way: any byte of a changed character's kind counts, whatever follows it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cipher/avx2_bytes.hpp"
#include "cipher/shift_windows.hpp"

namespace zep::avx2 {

// The bytes that start the characters of a set, as far as they are few.
struct ChangeBytes {
    bool usable = false;  // false: the windows are too wide, or hold too many kinds
    bool ascii = false;   // ASCII bytes from ascii_low to ascii_high
    unsigned char ascii_low = 0x7F;
    unsigned char ascii_high = 0;
    std::size_t leads = 0;  // lead bytes of two-byte characters
    std::array<unsigned char, 4> lead{};
    std::size_t pairs = 0;  // lead and second bytes of longer characters
    std::array<std::array<unsigned char, 2>, 6> pair{};
};

// Adds `value` to the first `count` entries of `list` unless it is there; false when it is not and
// the list is full.
template <typename T, std::size_t N>
constexpr bool add_once(std::array<T, N>& list, std::size_t& count, const T& value) {
    if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count), value) !=
        list.begin() + static_cast<std::ptrdiff_t>(count)) {
        return true;
    }
    if (count == N) return false;
    list[count++] = value;
    return true;
}

[[nodiscard]] constexpr ChangeBytes change_bytes(const CodePointSet& set) {
    // A window wider than this is not enumerated.
    constexpr std::uint32_t widest = 256;
    ChangeBytes bytes;
    bool inside = set.at_zero;
    std::uint32_t from = 0;
    for (std::size_t i = 0; i <= set.count; ++i) {
        const std::uint32_t to = i < set.count ? set.flips[i] : static_cast<std::uint32_t>(code_space_end);
        if (inside) {
            // No input holds a surrogate: a window across them counts only the code points around them.
            const std::uint32_t across =
                to > 0xD800 && from < 0xE000 ? std::min(to, 0xE000u) - std::max(from, 0xD800u) : 0;
            if (to - from - across > widest) return {};
            for (std::uint32_t c = from; c < to; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                if (c < 0x80) {
                    bytes.ascii = true;
                    bytes.ascii_low = std::min(bytes.ascii_low, static_cast<unsigned char>(c));
                    bytes.ascii_high = std::max(bytes.ascii_high, static_cast<unsigned char>(c));
                } else if (c < 0x800) {
                    if (!add_once(bytes.lead, bytes.leads, static_cast<unsigned char>(0xC0 | c >> 6))) return {};
                } else {
                    const bool three = c < 0x10000;
                    const std::array<unsigned char, 2> pair{
                        static_cast<unsigned char>(three ? 0xE0 | c >> 12 : 0xF0 | c >> 18),
                        static_cast<unsigned char>(0x80 | (c >> (three ? 6 : 12) & 0x3F))};
                    if (!add_once(bytes.pair, bytes.pairs, pair)) return {};
                }
            }
        }
        inside = !inside;
        from = to;
    }
    bytes.usable = true;
    return bytes;
}

struct ChangeScreen {
    bool usable = false;
    bool ascii = false;
    __m256i ascii_low{}, ascii_high{};
    std::size_t leads = 0;
    __m256i lead[4]{};
    std::size_t pairs = 0;
    __m256i pair_lead[6]{}, pair_second[6]{};
};

ZEP_AVX2 inline ChangeScreen change_screen(const CodePointSet& set) {
    const ChangeBytes bytes = change_bytes(set);
    ChangeScreen screen;
    screen.usable = bytes.usable;
    screen.ascii = bytes.ascii;
    screen.ascii_low = bytes_of(bytes.ascii_low);
    screen.ascii_high = bytes_of(bytes.ascii_high);
    screen.leads = bytes.leads;
    for (std::size_t i = 0; i < bytes.leads; ++i) screen.lead[i] = bytes_of(bytes.lead[i]);
    screen.pairs = bytes.pairs;
    for (std::size_t i = 0; i < bytes.pairs; ++i) {
        screen.pair_lead[i] = bytes_of(bytes.pair[i][0]);
        screen.pair_second[i] = bytes_of(bytes.pair[i][1]);
    }
    return screen;
}

// True when no character of the block at `at` (its first 32 bytes `input`, a byte readable behind
// them) can be one of the set; false says nothing. Only for a usable screen.
ZEP_AVX2 inline bool surely_none(const ChangeScreen& screen, const unsigned char* at, __m256i input) {
    __m256i hits = _mm256_setzero_si256();
    if (screen.ascii) {
        // Signed compares: bytes from 0x80 up are negative, below any ASCII bound.
        const __m256i outside =
            _mm256_or_si256(_mm256_cmpgt_epi8(screen.ascii_low, input), _mm256_cmpgt_epi8(input, screen.ascii_high));
        hits = _mm256_andnot_si256(outside, bytes_of(-1));
    }
    for (std::size_t i = 0; i < screen.leads; ++i)
        hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(input, screen.lead[i]));
    if (screen.pairs != 0) {
        const __m256i next = load(at + 1);
        for (std::size_t i = 0; i < screen.pairs; ++i) {
            hits = _mm256_or_si256(hits, _mm256_and_si256(_mm256_cmpeq_epi8(input, screen.pair_lead[i]),
                                                          _mm256_cmpeq_epi8(next, screen.pair_second[i])));
        }
    }
    return _mm256_testz_si256(hits, hits) != 0;
}

}  // namespace zep::avx2
