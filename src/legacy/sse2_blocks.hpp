#pragma once
// The block steps of the legacy codec's fast passes with SSE2, which every x86-64 processor has:
// 16 bytes at a time.

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "legacy/byte_classes.hpp"
#include "legacy/byte_survey.hpp"
#include "model/force_inline.hpp"

namespace zep::legacy_blocks {

// The classes of the 64 bytes at `at`. Each pass has its own copy inlined, so that it computes
// only what it uses.
ZEP_FORCE_INLINE ByteClasses classify(const unsigned char* at) {
    const __m128i without_low_bit = _mm_set1_epi8(static_cast<char>(0xFE));
    const __m128i zero_digit = _mm_set1_epi8('0');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i below_tab = _mm_set1_epi8('\t' - 1);
    const __m128i above_return = _mm_set1_epi8('\r' + 1);
    const __m128i one_digit = _mm_set1_epi8('1');
    ByteClasses classes{0, 0, 0};
    for (unsigned i = 0; i < block_size / 16; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
        const __m128i digits = _mm_cmpeq_epi8(_mm_and_si128(bytes, without_low_bit), zero_digit);
        const __m128i ones = _mm_cmpeq_epi8(bytes, one_digit);
        // Bytes from 0x80 up compare as negative, so they fall below the tab.
        const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_tab), _mm_cmpgt_epi8(above_return, bytes));
        const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(bytes, space), controls);
        classes.digits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(digits))} << (16 * i);
        classes.ones |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ones))} << (16 * i);
        classes.separators |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(separators))} << (16 * i);
    }
    return classes;
}

// Surveys the whole blocks of 16 bytes at the start of `text` into `survey`, which holds nothing yet,
// and returns how many bytes that took; none for a text shorter than 64 bytes.
inline std::size_t survey_whole_blocks(std::string_view text, unsigned char delta, ByteSurvey& survey) {
    if (text.size() < 64) return 0;
    // A moved byte v takes 1 + (v >= 2) + (v >= 4) + ... + (v >= 128) digits. Each test is
    // min(v - (2^k - 1) saturated, 1); the counts gather in bytes, summed up every 32 rounds
    // (at most 7 a round).
    constexpr std::size_t rounds = 32;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    __m128i lowest = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i highest = _mm_setzero_si128();
    const __m128i moves = _mm_set1_epi8(static_cast<char>(delta));
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums = _mm_setzero_si128();
    while (left >= 16) {
        const std::size_t count = std::min(rounds, left / 16);
        __m128i widths = _mm_setzero_si128();
        for (std::size_t round = 0; round < count; ++round, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            lowest = _mm_min_epu8(lowest, bytes);
            highest = _mm_max_epu8(highest, bytes);
            const __m128i moved = _mm_add_epi8(bytes, moves);
            for (int power = 2; power <= 128; power *= 2) {
                const __m128i reached =
                    _mm_min_epu8(_mm_subs_epu8(moved, _mm_set1_epi8(static_cast<char>(power - 1))), one);
                widths = _mm_add_epi8(widths, reached);
            }
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(widths, _mm_setzero_si128()));
        left -= count * 16;
    }
    alignas(16) unsigned char low[16];
    alignas(16) unsigned char high[16];
    alignas(16) std::uint64_t sum[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(low), lowest);
    _mm_store_si128(reinterpret_cast<__m128i*>(high), highest);
    _mm_store_si128(reinterpret_cast<__m128i*>(sum), sums);
    survey.lowest = *std::min_element(low, low + 16);
    survey.highest = *std::max_element(high, high + 16);
    const std::size_t whole = text.size() - left;
    survey.digits = whole + static_cast<std::size_t>(sum[0] + sum[1]);
    return whole;
}

}  // namespace zep::legacy_blocks
