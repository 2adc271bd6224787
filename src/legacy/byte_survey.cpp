#include "legacy/byte_survey.hpp"

#include <algorithm>
#include <cstdint>

// ZEP_PORTABLE_KERNELS builds the portable code on x86-64 too, for its tests.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(ZEP_PORTABLE_KERNELS)
#include <emmintrin.h>
#define ZEP_BYTE_SURVEY_SSE2 1
#endif

namespace zep {
namespace {

void survey_rest(std::string_view text, unsigned char delta, ByteSurvey& survey) {
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        survey.lowest = std::min(survey.lowest, value);
        survey.highest = std::max(survey.highest, value);
        survey.digits += binary_width(static_cast<unsigned char>(value + delta));
    }
}

}  // namespace

#ifdef ZEP_BYTE_SURVEY_SSE2
ByteSurvey survey_bytes(std::string_view text, unsigned char delta) {
    ByteSurvey survey;
    if (text.size() < 64) {
        survey_rest(text, delta, survey);
        return survey;
    }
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
    survey_rest(text.substr(whole), delta, survey);
    return survey;
}
#else
ByteSurvey survey_bytes(std::string_view text, unsigned char delta) {
    ByteSurvey survey;
    survey_rest(text, delta, survey);
    return survey;
}
#endif

}  // namespace zep
