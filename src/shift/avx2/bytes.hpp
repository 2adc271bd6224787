#pragma once
// Small steps on 32 bytes at a time with AVX2, for the AVX2 level of the shift, which select_level.cpp
// calls only on a processor that has AVX2.

#include <array>
#include <cstddef>
#include <cstdint>

#include "shift/avx2/target.hpp"

namespace zep::avx2 {

ZEP_TARGET inline __m256i load(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

ZEP_TARGET inline __m256i bytes_of(int value) {
    return _mm256_set1_epi8(static_cast<char>(value));
}

ZEP_TARGET inline std::uint32_t bits_of(__m256i mask) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
}

ZEP_TARGET inline int count_of(std::uint32_t bits) {
    return _mm_popcnt_u32(bits);
}

// Lead bytes and ASCII, that is every byte that starts a character: as signed bytes above -65.
ZEP_TARGET inline __m256i starts_character(__m256i bytes) {
    return _mm256_cmpgt_epi8(bytes, bytes_of(-65));
}

// Continuation bytes 0x80 to 0xBF: as signed bytes below -64.
ZEP_TARGET inline __m256i continues_character(__m256i bytes) {
    return _mm256_cmpgt_epi8(bytes_of(-64), bytes);
}

// A table of 16 bytes in both halves, for shuffles.
ZEP_TARGET inline __m256i broadcast(const std::array<unsigned char, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

ZEP_TARGET inline __m256i table_lookup(const std::array<unsigned char, 16>& table, __m256i index) {
    return _mm256_shuffle_epi8(broadcast(table), index);
}

ZEP_TARGET inline __m256i high_nibbles(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), bytes_of(0x0F));
}

// The first `count` lanes (count may be negative or above 32).
ZEP_TARGET inline __m256i first_lanes(std::ptrdiff_t count) {
    const auto limit = static_cast<int>(count < -1 ? -1 : count > 32 ? 32 : count);
    const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(bytes_of(limit), index);
}

}  // namespace zep::avx2
