#pragma once
// A block of ASCII and two-byte characters whose images are all ASCII, written one byte per
// character: each character's image in the lane of its first byte, then the lanes of the
// continuation bytes squeezed out, eight lanes at a time through a table of shuffles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shift/avx2/bytes.hpp"

namespace zep::avx2 {

// For each set of lanes kept out of eight, the shuffle that moves them to the front, in order.
inline constexpr auto narrowing = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::uint64_t order = 0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            if (mask >> i & 1) order |= std::uint64_t{i} << (8 * n++);
        }
        for (; n < 8; ++n) order |= std::uint64_t{0x80} << (8 * n);
        table[mask] = order;
    }
    return table;
}();

// Writes the lanes of `bytes` marked in `keep` at `out`, in order; may write eight bytes past the
// last one kept. Returns the end of those kept.
ZEP_TARGET inline char* squeeze(__m256i bytes, std::uint32_t keep, char* out) {
    const __m128i halves[2] = {_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)};
    for (std::size_t h = 0; h < 2; ++h, keep >>= 16) {
        const std::uint32_t low = keep & 0xFF, high = keep >> 8 & 0xFF;
        const __m128i order = _mm_set_epi64x(static_cast<long long>(narrowing[high] + 0x0808080808080808),
                                             static_cast<long long>(narrowing[low]));
        const __m128i packed = _mm_shuffle_epi8(halves[h], order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
        out += count_of(low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(packed, packed));
        out += count_of(high);
    }
    return out;
}

// The image of every character that starts in the block, as one byte in the lane of its first
// byte, when all of them are ASCII: the low eight bits of the code point plus the shift. `next` is
// the block one byte on. Lanes of continuation bytes hold rubbish.
ZEP_TARGET inline __m256i ascii_images(__m256i input, __m256i next, __m256i byte_delta) {
    // A two-byte character's low eight bits: the two low bits of its lead above the six of its
    // second byte. The 16-bit shift moves no bit across a byte, as the masked lead has two.
    const __m256i pair = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(input, bytes_of(0x03)), 6),
                                         _mm256_and_si256(next, bytes_of(0x3F)));
    return _mm256_add_epi8(_mm256_blendv_epi8(input, pair, input), byte_delta);
}

}  // namespace zep::avx2
