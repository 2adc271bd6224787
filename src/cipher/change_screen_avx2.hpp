#pragma once
// A quick test of a block of 32 for the characters that the shift changes, for the common shifts
// whose windows of changed characters are narrow: such a window holds a few ASCII bytes, or
// two-byte characters that share a lead byte and a run of second bytes, or longer ones that share
// a lead byte and a second byte. A block that holds none of these is surely unchanged. The ASCII
// and two-byte characters are named exactly, so a block whose only hits are such is decided too;
// one with a hit on a longer character is tested exactly (shift_bounds_avx2.hpp). That test errs
// only the safe way: a longer character that begins with such bytes counts, whatever follows them.

#include <cstddef>

#include "cipher/avx2_bytes.hpp"
#include "cipher/change_bytes.hpp"

namespace zep::avx2 {

struct ChangeScreen {
    bool usable = false;
    bool ascii = false;
    __m256i ascii_low{}, ascii_high{};
    std::size_t leads = 0;
    __m256i lead[4]{}, second_low[4]{}, second_high[4]{};
    std::size_t pairs = 0;
    __m256i pair_lead[6]{}, pair_second[6]{};
};

ZEP_AVX2 inline ChangeScreen change_screen(const CodePointSet& set) {
    const ChangeBytes bytes = change_bytes(set);
    ChangeScreen screen;
    screen.usable = bytes.usable;
    screen.ascii = bytes.ascii;
    screen.ascii_low = bytes_of(bytes.ascii_low);
    screen.ascii_high = bytes_of(bytes.ascii_high);
    screen.leads = bytes.leads;
    for (std::size_t i = 0; i < bytes.leads; ++i) {
        screen.lead[i] = bytes_of(bytes.lead[i]);
        screen.second_low[i] = bytes_of(bytes.second_low[i]);
        screen.second_high[i] = bytes_of(bytes.second_high[i]);
    }
    screen.pairs = bytes.pairs;
    for (std::size_t i = 0; i < bytes.pairs; ++i) {
        screen.pair_lead[i] = bytes_of(bytes.pair[i][0]);
        screen.pair_second[i] = bytes_of(bytes.pair[i][1]);
    }
    return screen;
}

// True when the screen decides the block at `at` (its first 32 bytes `input`, a byte readable
// behind them): then `changed` marks its characters that belong to the set, all of them ASCII or
// two-byte ones, if any. False says nothing. Only for a usable screen.
ZEP_AVX2 inline bool screened(const ChangeScreen& screen, const unsigned char* at, __m256i input,
                              std::uint32_t& changed) {
    changed = 0;
    if (screen.ascii) {
        // Signed compares: bytes from 0x80 up are negative, below any ASCII bound.
        const __m256i outside =
            _mm256_or_si256(_mm256_cmpgt_epi8(screen.ascii_low, input), _mm256_cmpgt_epi8(input, screen.ascii_high));
        changed = ~bits_of(outside);
    }
    // The second bytes of two-byte characters are looked at only in blocks with one of the leads.
    __m256i leads = _mm256_setzero_si256();
    for (std::size_t i = 0; i < screen.leads; ++i)
        leads = _mm256_or_si256(leads, _mm256_cmpeq_epi8(input, screen.lead[i]));
    const bool any_lead = _mm256_testz_si256(leads, leads) == 0;
    if (!any_lead && screen.pairs == 0) return true;
    const __m256i next = load(at + 1);
    if (any_lead) {
        __m256i two_byte = _mm256_setzero_si256();
        for (std::size_t i = 0; i < screen.leads; ++i) {
            // Unsigned: the second byte at or above its low bound and at or below its high one.
            const __m256i inside =
                _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(next, screen.second_low[i]), next),
                                 _mm256_cmpeq_epi8(_mm256_min_epu8(next, screen.second_high[i]), next));
            two_byte = _mm256_or_si256(two_byte, _mm256_and_si256(_mm256_cmpeq_epi8(input, screen.lead[i]), inside));
        }
        changed |= bits_of(two_byte);
    }
    __m256i others = _mm256_setzero_si256();
    for (std::size_t i = 0; i < screen.pairs; ++i) {
        others = _mm256_or_si256(others, _mm256_and_si256(_mm256_cmpeq_epi8(input, screen.pair_lead[i]),
                                                          _mm256_cmpeq_epi8(next, screen.pair_second[i])));
    }
    return _mm256_testz_si256(others, others) != 0;
}

}  // namespace zep::avx2
