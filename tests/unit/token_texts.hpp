#pragma once
// Legacy token texts for tests, and the plain reading of them that the fast passes must agree
// with: split at the six separators, each token one to eight binary digits, each value moved by
// the delta and kept within 0 to 255.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zep::testing {

inline constexpr std::string_view separators = " \t\n\v\f\r";

struct PlainTokens {
    bool regular = true;    // only digits and separators, no token over eight digits
    bool fits = true;       // every moved value within 0 to 255
    std::size_t count = 0;  // tokens
    std::string decoded;    // the moved values, modulo 256
};

inline PlainTokens read_plainly(std::string_view text, std::int64_t delta) {
    PlainTokens plain;
    std::size_t at = 0;
    while (at < text.size()) {
        if (separators.find(text[at]) != std::string_view::npos) {
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
        const std::string_view token = text.substr(at, end - at);
        at = end;
        ++plain.count;
        std::int64_t value = 0;
        for (const char digit : token) {
            if (digit != '0' && digit != '1') plain.regular = false;
            value = value * 2 + (digit == '1');
        }
        if (token.size() > 8) plain.regular = false;
        value &= 0xFF;
        plain.fits = plain.fits && value + delta >= 0 && value + delta <= 255;
        plain.decoded += static_cast<char>((value + delta) & 0xFF);
    }
    return plain;
}

// Random token texts: runs of separators of every kind, tokens of one to eight digits with and
// without leading zeros, and now and then a fault: a token of nine digits or more, or a byte that
// is neither digit nor separator (a letter, NUL, bytes from 0x80 up, the ideographic space).
class TokenTextMaker {
public:
    explicit TokenTextMaker(unsigned seed) : random_(seed) {}

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string text(std::size_t longest, int faults_in_thousand) {
        std::string text;
        const auto size = static_cast<std::size_t>(pick(0, static_cast<int>(longest)));
        while (text.size() < size) {
            const int gap = pick(0, 3) == 0 ? pick(1, 4) : 1;
            for (int i = 0; i < gap; ++i) text += separators[static_cast<std::size_t>(pick(0, 5))];
            if (pick(0, 999) < faults_in_thousand) {
                static constexpr std::string_view strangers[] = {
                    "2", "a", std::string_view("\0", 1), "\x80", "\xFF", "\xE3\x80\x80", "\xC2\xA0"};
                text += strangers[static_cast<std::size_t>(pick(0, 6))];
            }
            const int length = pick(0, 999) < faults_in_thousand ? pick(9, 12) : pick(1, 8);
            for (int i = 0; i < length; ++i) text += static_cast<char>('0' + pick(0, 1));
        }
        if (pick(0, 1) == 0) text.erase(0, text.find_first_not_of(separators));
        return text;
    }

private:
    std::mt19937 random_;
};

// Deltas at the edges of what fits: at and around each power of two, both ways, and beyond 255.
inline std::vector<std::int64_t> edge_deltas() {
    std::vector<std::int64_t> deltas{0, 255, 256, -255, -256, 300, -300, 2147483647, -2147483647};
    for (std::int64_t power = 1; power <= 128; power *= 2) {
        for (const std::int64_t near : {power - 1, power, power + 1}) {
            deltas.push_back(near);
            deltas.push_back(-near);
            deltas.push_back(255 - near);
            deltas.push_back(near - 255);
        }
    }
    return deltas;
}

}  // namespace zep::testing
