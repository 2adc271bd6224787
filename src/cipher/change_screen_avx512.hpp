#pragma once
// A quick test of a block of 64 for the characters that the shift changes, for the common shifts
// whose windows of changed characters are narrow (change_bytes.hpp). A block that holds none of
// their bytes is surely unchanged. The ASCII and two-byte characters among them are named exactly,
// so a block whose only hits are such is decided too; one with a hit on a longer character is
// tested exactly (shift_bounds_avx512.hpp). That test errs only the safe way: a longer character
// that begins with the bytes listed counts, whatever follows them.

#include <cstddef>
#include <tuple>

#include "cipher/avx512_bytes.hpp"
#include "cipher/change_bytes.hpp"

namespace zep::avx512 {

struct ChangeScreen {
    bool usable = false;
    bool ascii = false;
    __m512i ascii_low{}, ascii_high{};
    std::size_t leads = 0;
    __m512i lead[std::tuple_size_v<decltype(ChangeBytes::lead)>]{};
    __m512i second_low[std::tuple_size_v<decltype(ChangeBytes::lead)>]{};
    __m512i second_high[std::tuple_size_v<decltype(ChangeBytes::lead)>]{};
    std::size_t pairs = 0;
    __m512i pair_lead[std::tuple_size_v<decltype(ChangeBytes::pair)>]{};
    __m512i pair_second[std::tuple_size_v<decltype(ChangeBytes::pair)>]{};
};

ZEP_AVX512 inline ChangeScreen change_screen(const CodePointSet& set) {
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

// True when the screen decides the block at `at` (its first 64 bytes `input`, a byte readable
// behind them): then `changed` marks its characters that belong to the set, all of them ASCII or
// two-byte ones, if any. False says nothing. Only for a usable screen.
ZEP_AVX512 inline bool screened(const ChangeScreen& screen, const unsigned char* at, __m512i input, Mask& changed) {
    // Signed compares: bytes from 0x80 up are negative, below any ASCII bound.
    changed = screen.ascii
                  ? _mm512_cmpge_epi8_mask(input, screen.ascii_low) & _mm512_cmple_epi8_mask(input, screen.ascii_high)
                  : 0;
    // The second bytes of two-byte characters are looked at only in blocks with one of the leads.
    Mask leads = 0;
    for (std::size_t i = 0; i < screen.leads; ++i) leads |= _mm512_cmpeq_epi8_mask(input, screen.lead[i]);
    if (leads == 0 && screen.pairs == 0) return true;
    const __m512i next = load(at + 1);
    if (leads != 0) {
        for (std::size_t i = 0; i < screen.leads; ++i) {
            changed |= _mm512_cmpeq_epi8_mask(input, screen.lead[i]) &
                       _mm512_cmpge_epu8_mask(next, screen.second_low[i]) &
                       _mm512_cmple_epu8_mask(next, screen.second_high[i]);
        }
    }
    Mask others = 0;
    for (std::size_t i = 0; i < screen.pairs; ++i) {
        others |=
            _mm512_cmpeq_epi8_mask(input, screen.pair_lead[i]) & _mm512_cmpeq_epi8_mask(next, screen.pair_second[i]);
    }
    return others == 0;
}

}  // namespace zep::avx512
