#pragma once
// Small steps on 64 bytes at a time with AVX-512 (with its byte and word instructions, VBMI and
// VBMI2), for the AVX-512 level of the shift, which select_level.cpp calls only on a processor that has them.
// Comparisons give a bit per byte in a mask register, not a byte of ones.

#include <array>
#include <cstddef>
#include <cstdint>

#include "shift/avx512/target.hpp"

namespace zep::ZEP_AVX512_NAMESPACE {

using Mask = __mmask64;

ZEP_TARGET inline __m512i load(const unsigned char* at) {
    return _mm512_loadu_si512(at);
}

ZEP_TARGET inline __m512i bytes_of(int value) {
    return _mm512_set1_epi8(static_cast<char>(value));
}

ZEP_TARGET inline int count_of(Mask bits) {
    return static_cast<int>(_mm_popcnt_u64(bits));
}

// Lead bytes and ASCII, that is every byte that starts a character: as signed bytes above -65.
ZEP_TARGET inline Mask starts_character(__m512i bytes) {
    return _mm512_cmpgt_epi8_mask(bytes, bytes_of(-65));
}

// Continuation bytes 0x80 to 0xBF: as signed bytes below -64.
ZEP_TARGET inline Mask continues_character(__m512i bytes) {
    return _mm512_cmplt_epi8_mask(bytes, bytes_of(-64));
}

// A table of 16 bytes in every 128-bit lane.
ZEP_TARGET inline __m512i table_of(const std::array<unsigned char, 16>& table) {
    // The masked form: GCC 12 warns that the plain one reads an undefined register.
    return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The entry of `table` at the low six bits of each byte of `bytes`.
ZEP_TARGET inline __m512i lookup(__m512i table, __m512i bytes) {
    // The masked form, as in table_of.
    return _mm512_maskz_permutexvar_epi8(~Mask{0}, bytes, table);
}

ZEP_TARGET inline __m512i high_nibbles(__m512i bytes) {
    return _mm512_and_si512(_mm512_srli_epi16(bytes, 4), bytes_of(0x0F));
}

ZEP_TARGET inline __m512i low_nibbles(__m512i bytes) {
    return _mm512_and_si512(bytes, bytes_of(0x0F));
}

// The first `count` lanes (count may be negative or above 64).
ZEP_TARGET inline Mask first_lanes(std::ptrdiff_t count) {
    if (count <= 0) return 0;
    if (count >= 64) return ~Mask{0};
    return (Mask{1} << count) - 1;
}

}  // namespace zep::ZEP_AVX512_NAMESPACE
