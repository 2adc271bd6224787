// The encoder's pass over the bytes against a plain count: range and digits of the moved tokens.

#include "legacy/byte_survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>

namespace zep {
namespace {

void expect_plain_survey(const std::string& text, unsigned char delta) {
    ByteSurvey plain;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        plain.lowest = std::min(plain.lowest, byte);
        plain.highest = std::max(plain.highest, byte);
        const auto moved = static_cast<unsigned char>(byte + delta);
        plain.digits += moved == 0 ? 1 : static_cast<std::size_t>(std::bit_width(moved));
    }
    const ByteSurvey survey = survey_bytes(text, delta);
    ASSERT_EQ(survey.lowest, plain.lowest) << ::testing::PrintToString(text);
    ASSERT_EQ(survey.highest, plain.highest) << ::testing::PrintToString(text);
    ASSERT_EQ(survey.digits, plain.digits) << ::testing::PrintToString(text) << " delta " << int{delta};
}

TEST(ByteSurvey, CountsEveryMovedValue) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
    for (int delta = 0; delta < 256; ++delta) expect_plain_survey(every, static_cast<unsigned char>(delta));
    EXPECT_EQ(survey_bytes("", 0).digits, 0u);
}

// The extremes at every place around the 16-byte blocks and the rounds of 32 blocks, in texts
// of every length up to beyond one round.
TEST(ByteSurvey, FindsTheRangeAtEveryPlace) {
    std::mt19937 random(5);
    for (std::size_t size = 1; size < 16 * 33 + 20; size += size < 40 ? 1 : 7) {
        std::string text(size, '\x40');
        for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(0x30, 0x90)(random));
        for (std::size_t place = 0; place < size; place += place < 40 ? 1 : 13) {
            for (const char extreme : {'\x00', '\xFF', '\x01', '\xFE'}) {
                std::string marked = text;
                marked[place] = extreme;
                for (const int delta : {0, 1, 127, 128, 255})
                    expect_plain_survey(marked, static_cast<unsigned char>(delta));
            }
        }
    }
}

}  // namespace
}  // namespace zep
