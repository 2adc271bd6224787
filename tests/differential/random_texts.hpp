/*
 * Draws texts and shifts from one generator seeded in the constructor, so in one build the same
 * seed and the same order of calls repeat the same cases. Both generators draw through pick() and
 * advance that shared state, so adding or reordering a draw changes the cases after it.
 */
#pragma once
// Random texts and shifts for the differential tests: long ASCII runs (the block paths of the
// vector levels) mixed with characters near every boundary and, sometimes, damaged bytes.

#include <cstdint>
#include <random>
#include <string>

#include "shift_reference.hpp"

namespace zep::testing {

class TextMaker {
public:
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::string text() {
        static constexpr std::uint32_t edges[] = {0x0,    0x7F,   0x80,    0x7FF,   0x800,   0xD7FF,
                                                  0xE000, 0xFFFF, 0x10000, 0xFFFFF, 0x10FFFF};
        std::string s;
        // Zero parts give the empty text.
        const int parts = pick(0, 12);
        for (int p = 0; p < parts; ++p) {
            switch (pick(0, 5)) {
                case 0: s.append(static_cast<std::size_t>(pick(1, 100)), static_cast<char>(pick(0x20, 0x7E))); break;
                case 1:
                    for (int k = pick(1, 70); k > 0; --k) s += static_cast<char>(pick(0, 0x7F));
                    break;
                // The upper bound is the last index of edges, so it must follow the table's size.
                case 2: s += reference::encode(edges[pick(0, 10)]); break;
                case 3: {
                    std::uint32_t cp;
                    // Surrogates are drawn again, as they have no valid UTF-8 form.
                    do cp = static_cast<std::uint32_t>(pick(0, 0x10FFFF));
                    while (cp >= 0xD800 && cp <= 0xDFFF);
                    s += reference::encode(cp);
                    break;
                }
                // Two such parts in a row can still form a character, as 0xC3 then 0xA9 do.
                case 4: s += static_cast<char>(pick(0x80, 0xFF)); break;
                default:
                    if (!s.empty()) s.pop_back();  // may cut a sequence short
            }
        }
        return s;
    }

    std::int32_t shift() {
        static constexpr std::int32_t shifts[] = {0,       1,        -1,        3,          100,
                                                  -100,    0x7F,     0x80,      0x800,      0xD800,
                                                  -0xD800, 0x10FFFF, -0x10FFFF, 2147483647, -2147483647 - 1,
                                                  0xDFFF,  2049};
        // One draw in four covers the whole range, slightly past ±0x10FFFF; the others index the
        // 17 listed shifts.
        return pick(0, 3) == 0 ? pick(-0x110000, 0x110000) : shifts[pick(0, 16)];
    }

    // Both ends are inclusive, and low must not exceed high.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    std::mt19937 random_;
};

}  // namespace zep::testing
