#pragma once
// The lookup tables of the nibble-lookup method of UTF-8 validation (Keiser and Lemire, "Validating
// UTF-8 in less than one instruction per byte", 2021), for every vector width: each pair of bytes,
// the one before by both nibbles and this one by its high nibble, is looked up in three tables whose
// entries are ANDed; a bit left over is an error.

#include <array>

namespace zep {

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

}  // namespace zep
