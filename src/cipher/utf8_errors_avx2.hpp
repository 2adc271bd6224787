#pragma once
// Strict UTF-8 validation, 32 bytes at a time, by the nibble-lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021).

#include <array>

#include "cipher/avx2_bytes.hpp"

namespace zep::avx2 {

// The bytes of `input` moved back by N, with the end of `previous` coming in front.
template <int N>
ZEP_AVX2 inline __m256i earlier(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

// Error bits for a pair of bytes: the byte before (its two nibbles) and this one (its high nibble).
inline constexpr unsigned char too_short = 1 << 0;          // 11______ 0_______ or 11______ 11______
inline constexpr unsigned char too_long = 1 << 1;           // 0_______ 10______
inline constexpr unsigned char overlong_3 = 1 << 2;         // 11100000 100_____
inline constexpr unsigned char too_large = 1 << 3;          // 11110100 1001____ and above
inline constexpr unsigned char surrogate = 1 << 4;          // 11101101 101_____
inline constexpr unsigned char overlong_2 = 1 << 5;         // 1100000_ 10______
inline constexpr unsigned char too_large_1000 = 1 << 6;     // 11110101 1000____ and above
inline constexpr unsigned char overlong_4 = 1 << 6;         // 11110000 1000____
inline constexpr unsigned char two_continuations = 1 << 7;  // 10______ 10______
inline constexpr unsigned char carry = too_short | too_long | two_continuations;

inline constexpr std::array<unsigned char, 16> first_high = {too_long,
                                                             too_long,
                                                             too_long,
                                                             too_long,
                                                             too_long,
                                                             too_long,
                                                             too_long,
                                                             too_long,
                                                             two_continuations,
                                                             two_continuations,
                                                             two_continuations,
                                                             two_continuations,
                                                             too_short | overlong_2,
                                                             too_short,
                                                             too_short | overlong_3 | surrogate,
                                                             too_short | too_large | too_large_1000 | overlong_4};
inline constexpr std::array<unsigned char, 16> first_low = {carry | overlong_3 | overlong_2 | overlong_4,
                                                            carry | overlong_2,
                                                            carry,
                                                            carry,
                                                            carry | too_large,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000 | surrogate,
                                                            carry | too_large | too_large_1000,
                                                            carry | too_large | too_large_1000};
inline constexpr std::array<unsigned char, 16> second_high = {
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_short,
    too_long | overlong_2 | two_continuations | overlong_3 | too_large_1000 | overlong_4,
    too_long | overlong_2 | two_continuations | overlong_3 | too_large,
    too_long | overlong_2 | two_continuations | surrogate | too_large,
    too_long | overlong_2 | two_continuations | surrogate | too_large,
    too_short,
    too_short,
    too_short,
    too_short};

// Nonzero bytes where `input`, read after `previous`, is no well-formed UTF-8. A character cut off
// at the end of `input` shows in the next block.
ZEP_AVX2 inline __m256i utf8_errors(__m256i input, __m256i previous) {
    const __m256i before = earlier<1>(input, previous);
    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(table_lookup(first_high, high_nibbles(before)),
                                          table_lookup(first_low, _mm256_and_si256(before, bytes_of(0x0F)))),
                         table_lookup(second_high, high_nibbles(input)));
    // A third or fourth byte must continue a character whose lead came two or three bytes before.
    const __m256i third = _mm256_subs_epu8(earlier<2>(input, previous), bytes_of(0xE0 - 0x80));
    const __m256i fourth = _mm256_subs_epu8(earlier<3>(input, previous), bytes_of(0xF0 - 0x80));
    const __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), bytes_of(0x80));
    return _mm256_xor_si256(must_continue, special);
}

}  // namespace zep::avx2
