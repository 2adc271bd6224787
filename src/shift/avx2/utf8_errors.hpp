#pragma once
// Strict UTF-8 validation, 32 bytes at a time, by the nibble-lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021).

#include "shift/avx2/bytes.hpp"
#include "shift/tables/utf8_error_tables.hpp"

namespace zep::avx2 {

// The bytes of `input` moved back by N, with the end of `previous` coming in front.
template <int N>
ZEP_TARGET inline __m256i earlier(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

// Nonzero bytes where `input`, read after `previous`, is no well-formed UTF-8. A character cut off
// at the end of `input` shows in the next block.
ZEP_TARGET inline __m256i utf8_errors(__m256i input, __m256i previous) {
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
