#pragma once
// The bytes that the characters of a set of code points start with, listed where the set is narrow:
// a quick screen of a block for characters that the shift changes (change_screen_avx512.hpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cipher/shift_windows.hpp"

namespace zep {

// The bytes that start the characters of a set, as far as they are few.
struct ChangeBytes {
    bool usable = false;  // false: the windows are too wide, or hold too many kinds
    bool ascii = false;   // the ASCII characters from ascii_low to ascii_high: just those of the set
    unsigned char ascii_low = 0x7F;
    unsigned char ascii_high = 0;
    // Lead bytes of two-byte characters, each with the second bytes that follow it in the set: from
    // second_low to second_high, every one of them.
    std::size_t leads = 0;
    std::array<unsigned char, 4> lead{};
    std::array<unsigned char, 4> second_low{};
    std::array<unsigned char, 4> second_high{};
    std::size_t pairs = 0;  // lead and second bytes of longer characters
    std::array<std::array<unsigned char, 2>, 6> pair{};
};

// Adds `value` to the first `count` entries of `list` unless it is there; false when it is not and
// the list is full.
template <typename T, std::size_t N>
constexpr bool add_once(std::array<T, N>& list, std::size_t& count, const T& value) {
    if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count), value) !=
        list.begin() + static_cast<std::ptrdiff_t>(count)) {
        return true;
    }
    if (count == N) return false;
    list[count++] = value;
    return true;
}

// Adds a two-byte character to the leads, widening its lead's range of second bytes; false when the
// lead is new and the list is full.
constexpr bool add_two_byte(ChangeBytes& bytes, unsigned char lead, unsigned char second) {
    for (std::size_t i = 0; i < bytes.leads; ++i) {
        if (bytes.lead[i] == lead) {
            bytes.second_low[i] = std::min(bytes.second_low[i], second);
            bytes.second_high[i] = std::max(bytes.second_high[i], second);
            return true;
        }
    }
    if (bytes.leads == bytes.lead.size()) return false;
    bytes.lead[bytes.leads] = lead;
    bytes.second_low[bytes.leads] = bytes.second_high[bytes.leads] = second;
    ++bytes.leads;
    return true;
}

[[nodiscard]] constexpr ChangeBytes change_bytes(const CodePointSet& set) {
    // A window wider than this is not enumerated.
    constexpr std::uint32_t widest = 256;
    ChangeBytes bytes;
    bool inside = set.at_zero;
    std::uint32_t from = 0;
    for (std::size_t i = 0; i <= set.count; ++i) {
        const std::uint32_t to = i < set.count ? set.flips[i] : static_cast<std::uint32_t>(code_space_end);
        if (inside) {
            // No input holds a surrogate: a window across them counts only the code points around them.
            const std::uint32_t across =
                to > 0xD800 && from < 0xE000 ? std::min(to, 0xE000u) - std::max(from, 0xD800u) : 0;
            if (to - from - across > widest) return {};
            for (std::uint32_t c = from; c < to; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                if (c < 0x80) {
                    bytes.ascii = true;
                    bytes.ascii_low = std::min(bytes.ascii_low, static_cast<unsigned char>(c));
                    bytes.ascii_high = std::max(bytes.ascii_high, static_cast<unsigned char>(c));
                } else if (c < 0x800) {
                    if (!add_two_byte(bytes, static_cast<unsigned char>(0xC0 | c >> 6),
                                      static_cast<unsigned char>(0x80 | (c & 0x3F)))) {
                        return {};
                    }
                } else {
                    const bool three = c < 0x10000;
                    const std::array<unsigned char, 2> pair{
                        static_cast<unsigned char>(three ? 0xE0 | c >> 12 : 0xF0 | c >> 18),
                        static_cast<unsigned char>(0x80 | (c >> (three ? 6 : 12) & 0x3F))};
                    if (!add_once(bytes.pair, bytes.pairs, pair)) return {};
                }
            }
        }
        inside = !inside;
        from = to;
    }
    // The ASCII and two-byte characters of the set are named exactly, each lead's as one run of
    // second bytes: every character in the runs belongs to it. They always are such runs.
    for (unsigned c = bytes.ascii_low; c <= bytes.ascii_high; ++c) {
        if (!holds(set, c)) return {};
    }
    for (std::size_t i = 0; i < bytes.leads; ++i) {
        for (unsigned second = bytes.second_low[i]; second <= bytes.second_high[i]; ++second) {
            if (!holds(set, (bytes.lead[i] & 0x1Fu) << 6 | (second & 0x3Fu))) return {};
        }
    }
    bytes.usable = true;
    return bytes;
}

}  // namespace zep
