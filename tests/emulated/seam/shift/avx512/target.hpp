#pragma once
// The emulated build's own version of src/shift/avx512/target.hpp, ahead of it on the include path
// (tests/emulated/CMakeLists.txt): the AVX-512 level's source, compiled unchanged, then runs on any
// x86-64 processor. Every vector type and intrinsic that the level uses is renamed to SIMDe's
// portable version of it, and the few that SIMDe lacks are written out below, lane by lane. The
// functions carry no target attribute, and the level's namespace is a namespace of its own, so
// that they cannot meet those of the real level, which the same test program links, at the link.
//
// Only the vector types and intrinsics are renamed, which no header outside the level's folder
// uses, and the compiler's own declarations are read first, so that the headers that the level
// includes, in any order, read as they always do.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The compiler's declarations, before any renaming: a later include of it is then empty.
#include <immintrin.h>

#include <simde/x86/avx512.h>

namespace zep::emulated {

using Bytes64 = std::array<std::uint8_t, 64>;

inline Bytes64 bytes(simde__m512i vector) {
    Bytes64 lanes;
    std::memcpy(lanes.data(), &vector, sizeof lanes);
    return lanes;
}

inline simde__m512i vector(const Bytes64& lanes) {
    simde__m512i result;
    std::memcpy(&result, lanes.data(), sizeof result);
    return result;
}

// VBMI2: the lanes picked by `keep`, packed towards the first, zeros behind them.
inline simde__m512i maskz_compress_epi8(simde__mmask64 keep, simde__m512i from) {
    const Bytes64 in = bytes(from);
    Bytes64 out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        if (keep >> i & 1) out[n++] = in[i];
    }
    return vector(out);
}

inline long long popcnt_u64(std::uint64_t bits) {
    return std::popcount(bits);
}

inline simde__mmask32 cmpgt_epi16_mask(simde__m512i a, simde__m512i b) {
    std::int16_t left[32], right[32];
    std::memcpy(left, &a, sizeof left);
    std::memcpy(right, &b, sizeof right);
    simde__mmask32 result = 0;
    for (std::size_t i = 0; i < 32; ++i) result |= static_cast<simde__mmask32>(left[i] > right[i]) << i;
    return result;
}

inline simde__m512i cvtepu8_epi16(simde__m256i narrow) {
    std::uint8_t in[32];
    std::memcpy(in, &narrow, sizeof in);
    std::uint16_t out[32];
    for (std::size_t i = 0; i < 32; ++i) out[i] = in[i];
    simde__m512i result;
    std::memcpy(&result, out, sizeof result);
    return result;
}

}  // namespace zep::emulated

// No target attribute, and the level's names apart from those of the real level.
#define ZEP_TARGET
#define ZEP_AVX512_NAMESPACE avx512_emulated

// The vector types and intrinsics, to SIMDe's. Some compilers declare intrinsics as macros, so each
// is undefined before it is renamed.
#define __m512i simde__m512i
#define __m256i simde__m256i
#define __mmask64 simde__mmask64
#define __mmask32 simde__mmask32

#undef _mm_popcnt_u64
#define _mm_popcnt_u64 zep::emulated::popcnt_u64
#undef _mm256_load_si256
#define _mm256_load_si256 simde_mm256_load_si256
#undef _mm256_loadu_si256
#define _mm256_loadu_si256 simde_mm256_loadu_si256
#undef _mm512_add_epi16
#define _mm512_add_epi16 simde_mm512_add_epi16
#undef _mm512_add_epi64
#define _mm512_add_epi64 simde_mm512_add_epi64
#undef _mm512_add_epi8
#define _mm512_add_epi8 simde_mm512_add_epi8
#undef _mm512_and_si512
#define _mm512_and_si512 simde_mm512_and_si512
#undef _mm512_cmpeq_epi8_mask
#define _mm512_cmpeq_epi8_mask simde_mm512_cmpeq_epi8_mask
#undef _mm512_cmpge_epu8_mask
#define _mm512_cmpge_epu8_mask simde_mm512_cmpge_epu8_mask
#undef _mm512_cmpgt_epi16_mask
#define _mm512_cmpgt_epi16_mask zep::emulated::cmpgt_epi16_mask
#undef _mm512_cmpgt_epi8_mask
#define _mm512_cmpgt_epi8_mask simde_mm512_cmpgt_epi8_mask
#undef _mm512_cmpgt_epu8_mask
#define _mm512_cmpgt_epu8_mask simde_mm512_cmpgt_epu8_mask
#undef _mm512_cmple_epu8_mask
#define _mm512_cmple_epu8_mask simde_mm512_cmple_epu8_mask
#undef _mm512_cmplt_epu8_mask
#define _mm512_cmplt_epu8_mask simde_mm512_cmplt_epu8_mask
#undef _mm512_cmplt_epi8_mask
#define _mm512_cmplt_epi8_mask simde_mm512_cmplt_epi8_mask
#undef _mm512_cvtepu8_epi16
#define _mm512_cvtepu8_epi16 zep::emulated::cvtepu8_epi16
#undef _mm512_load_si512
#define _mm512_load_si512 simde_mm512_load_si512
#undef _mm512_loadu_si512
#define _mm512_loadu_si512 simde_mm512_loadu_si512
#undef _mm512_mask_add_epi8
#define _mm512_mask_add_epi8 simde_mm512_mask_add_epi8
#undef _mm512_mask_blend_epi16
#define _mm512_mask_blend_epi16 simde_mm512_mask_blend_epi16
#undef _mm512_mask_blend_epi8
#define _mm512_mask_blend_epi8 simde_mm512_mask_blend_epi8
#undef _mm512_mask_sub_epi8
#define _mm512_mask_sub_epi8 simde_mm512_mask_sub_epi8
#undef _mm512_maskz_add_epi8
#define _mm512_maskz_add_epi8 simde_mm512_maskz_add_epi8
#undef _mm512_maskz_broadcast_i32x4
#define _mm512_maskz_broadcast_i32x4 simde_mm512_maskz_broadcast_i32x4
#undef _mm512_maskz_compress_epi8
#define _mm512_maskz_compress_epi8 zep::emulated::maskz_compress_epi8
#undef _mm512_maskz_mov_epi8
#define _mm512_maskz_mov_epi8 simde_mm512_maskz_mov_epi8
#undef _mm512_movepi8_mask
#define _mm512_movepi8_mask simde_mm512_movepi8_mask
#undef _mm512_or_si512
#define _mm512_or_si512 simde_mm512_or_si512
#undef _mm512_permutex2var_epi8
#define _mm512_permutex2var_epi8 simde_mm512_permutex2var_epi8
#undef _mm512_maskz_permutexvar_epi8
#define _mm512_maskz_permutexvar_epi8 simde_mm512_maskz_permutexvar_epi8
#undef _mm512_sad_epu8
#define _mm512_sad_epu8 simde_mm512_sad_epu8
#undef _mm512_set1_epi16
#define _mm512_set1_epi16 simde_mm512_set1_epi16
#undef _mm512_set1_epi8
#define _mm512_set1_epi8 simde_mm512_set1_epi8
#undef _mm512_setzero_si512
#define _mm512_setzero_si512 simde_mm512_setzero_si512
#undef _mm512_shuffle_epi8
#define _mm512_shuffle_epi8 simde_mm512_shuffle_epi8
#undef _mm512_slli_epi16
#define _mm512_slli_epi16 simde_mm512_slli_epi16
#undef _mm512_srli_epi16
#define _mm512_srli_epi16 simde_mm512_srli_epi16
#undef _mm512_store_si512
#define _mm512_store_si512 simde_mm512_store_si512
#undef _mm512_storeu_si512
#define _mm512_storeu_si512 simde_mm512_storeu_si512
#undef _mm512_sub_epi8
#define _mm512_sub_epi8 simde_mm512_sub_epi8
#undef _mm512_subs_epu8
#define _mm512_subs_epu8 simde_mm512_subs_epu8
#undef _mm512_test_epi8_mask
#define _mm512_test_epi8_mask simde_mm512_test_epi8_mask
#undef _mm512_xor_si512
#define _mm512_xor_si512 simde_mm512_xor_si512
