#pragma once
// Strict UTF-8 validation, 64 bytes at a time, by the nibble-lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021).

#include <array>
#include <cstddef>

#include "shift/avx512/bytes.hpp"
#include "shift/tables/utf8_error_tables.hpp"

namespace zep::ZEP_AVX512_NAMESPACE {

// The bytes of `input` moved back by N, with the end of `previous` coming in front.
template <int N>
ZEP_TARGET inline __m512i earlier(__m512i input, __m512i previous) {
    // Byte i takes byte 64 - N + i of previous then input.
    alignas(64) static constexpr auto order = [] {
        std::array<unsigned char, 64> bytes{};
        for (std::size_t i = 0; i < 64; ++i) bytes[i] = static_cast<unsigned char>(64 - N + i);
        return bytes;
    }();
    return _mm512_permutex2var_epi8(previous, _mm512_load_si512(order.data()), input);
}

// Nonzero bytes where `input`, read after `previous`, is no well-formed UTF-8. A character cut off
// at the end of `input` shows in the next block.
ZEP_TARGET inline __m512i utf8_errors(__m512i input, __m512i previous) {
    const __m512i before = earlier<1>(input, previous);
    const __m512i special =
        _mm512_and_si512(_mm512_and_si512(_mm512_shuffle_epi8(table_of(first_high), high_nibbles(before)),
                                          _mm512_shuffle_epi8(table_of(first_low), low_nibbles(before))),
                         _mm512_shuffle_epi8(table_of(second_high), high_nibbles(input)));
    // A third or fourth byte must continue a character whose lead came two or three bytes before.
    const __m512i third = _mm512_subs_epu8(earlier<2>(input, previous), bytes_of(0xE0 - 0x80));
    const __m512i fourth = _mm512_subs_epu8(earlier<3>(input, previous), bytes_of(0xF0 - 0x80));
    const __m512i must_continue = _mm512_and_si512(_mm512_or_si512(third, fourth), bytes_of(0x80));
    return _mm512_xor_si512(must_continue, special);
}

// Nonzero bytes where `previous` ends inside a character: a lead in its last byte, a lead of three
// or four bytes in the one before, of four in the one before that. After it, a block that starts
// with no continuation byte (ASCII) can have no other fault.
ZEP_TARGET inline __m512i utf8_left_open(__m512i previous) {
    alignas(64) static constexpr auto highest_closed = [] {
        std::array<unsigned char, 64> bytes{};
        bytes.fill(0xFF);
        bytes[61] = 0xF0 - 1;
        bytes[62] = 0xE0 - 1;
        bytes[63] = 0xC0 - 1;
        return bytes;
    }();
    return _mm512_subs_epu8(previous, _mm512_load_si512(highest_closed.data()));
}

}  // namespace zep::ZEP_AVX512_NAMESPACE
