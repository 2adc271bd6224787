/*
 * Stateless wrappers let block code written against a level type load, validate and store 64 bytes
 * at a time, merging error vectors before one test.
 */
#pragma once
// The AVX-512 level as the shapes that the vector levels share take it (vector_blocks.hpp).

#include <cstddef>

#include "shift/avx512/bytes.hpp"
#include "shift/avx512/target.hpp"
#include "shift/avx512/utf8_errors.hpp"

namespace zep::ZEP_AVX512_NAMESPACE {

struct Level {
    using Vector = __m512i;
    using Bits = Mask;
    static constexpr std::size_t block = 64;
    // Qualified because the unqualified name would find this member and recurse.
    ZEP_TARGET static Vector load(const unsigned char* at) { return ZEP_AVX512_NAMESPACE::load(at); }
    ZEP_TARGET static void store(char* out, Vector bytes) { _mm512_storeu_si512(out, bytes); }
    ZEP_TARGET static Mask first_lanes(std::ptrdiff_t count) { return ZEP_AVX512_NAMESPACE::first_lanes(count); }
    // A character cut off at the end of input shows only when the next call passes that block as
    // previous.
    ZEP_TARGET static Vector utf8_errors(Vector input, Vector previous) {
        return ZEP_AVX512_NAMESPACE::utf8_errors(input, previous);
    }
    ZEP_TARGET static Vector either(Vector a, Vector b) { return _mm512_or_si512(a, b); }
    // A lane's bit is set when its byte is nonzero, so a single 0x01 suffices.
    ZEP_TARGET static bool any(Vector bytes) { return _mm512_test_epi8_mask(bytes, bytes) != 0; }
};

}  // namespace zep::ZEP_AVX512_NAMESPACE
