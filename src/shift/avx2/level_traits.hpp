/*
 * Stateless static wrappers give templates that take a level type their 32-byte vector and its
 * operations at compile time.
 */
#pragma once
// The AVX2 level as the shapes that the vector levels share take it (vector_blocks.hpp).

#include <cstddef>
#include <cstdint>

#include "shift/avx2/bytes.hpp"
#include "shift/avx2/target.hpp"
#include "shift/avx2/utf8_errors.hpp"

namespace zep::avx2 {

struct Level {
    using Vector = __m256i;
    using Bits = std::uint32_t;
    static constexpr std::size_t block = 32;
    ZEP_TARGET static Vector load(const unsigned char* at) { return avx2::load(at); }
    // `out` needs no alignment, but all 32 bytes there must be writable.
    ZEP_TARGET static void store(char* out, Vector bytes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    }
    ZEP_TARGET static Vector first_lanes(std::ptrdiff_t count) { return avx2::first_lanes(count); }
    ZEP_TARGET static Vector utf8_errors(Vector input, Vector previous) { return avx2::utf8_errors(input, previous); }
    ZEP_TARGET static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    // testz yields 1 only when every bit is zero, so a lane holding just 0x01 counts too, not only
    // top bits.
    ZEP_TARGET static bool any(Vector bytes) { return _mm256_testz_si256(bytes, bytes) == 0; }
};

}  // namespace zep::avx2
