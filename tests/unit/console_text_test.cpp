/*
 * Checks the conversions between UTF-16 and UTF-8 that console input and output need. append_utf8
 * turns UTF-16 units into bytes, DisplayEncoder turns bytes back into units, and
 * decode_console_line turns a typed line into text and an end-of-input mark. DisplayEncoder keeps
 * state between calls: its input may be cut anywhere, and finish has to follow the last piece so
 * that an incomplete character still shows up. The tests therefore feed it the same bytes whole,
 * in two pieces and one by one.
 */
#include "platform/console_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zep {
namespace {

using namespace std::string_literals;

std::string to_utf8(std::u16string_view units) {
    std::string out;
    append_utf8(units, out);
    return out;
}

// D83D DE00 is a pair and becomes the four bytes of U+1F600, while a half without its partner
// becomes EF BF BD, the encoding of U+FFFD. In D83D D83D DE00 only the first unit is replaced: the
// second must remain free to pair with the one after it.
TEST(AppendUtf8, PairsSurrogatesAndReplacesUnpairedOnes) {
    EXPECT_EQ(to_utf8(u"Hello"), "Hello");
    EXPECT_EQ(to_utf8(u"加密"), "\xE5\x8A\xA0\xE5\xAF\x86");
    EXPECT_EQ(to_utf8(u"\u00E9\u07FF\u0800\uFFFF"), "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
    EXPECT_EQ(to_utf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(to_utf8(u"\xDBFF\xDFFF"), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(to_utf8(u"a\xD83D"), "a\xEF\xBF\xBD");
    EXPECT_EQ(to_utf8(u"\xDE00z"), "\xEF\xBF\xBDz");
    EXPECT_EQ(to_utf8(u"\xD83Dx"), "\xEF\xBF\xBDx");
    EXPECT_EQ(to_utf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(to_utf8(u"\xD83D\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
    // The explicit length of 3 keeps the unit after the NUL, which a plain literal would lose.
    EXPECT_EQ(to_utf8(std::u16string(u"a\0b", 3)), "a\0b"s);
}

// Console input and console output each convert UTF-8 their own way: every scalar value written as
// UTF-16 comes back unchanged from its UTF-8.
TEST(ConsoleText, EveryScalarValueSurvivesTheRoundTrip) {
    std::u16string units;
    for (char32_t value = 0; value <= 0x10FFFF; ++value) {
        // Surrogates are no scalar values. Alone they would come back as U+FFFD and break the
        // comparison.
        if (value >= 0xD800 && value <= 0xDFFF) continue;
        if (value < 0x10000) {
            units.push_back(static_cast<char16_t>(value));
        } else {
            // For U+1F600 the offset is 0xF600: its upper bits give 0x3D and so D83D, its lower
            // ten bits give 0x200 and so DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        }
    }
    const std::string bytes = to_utf8(units);
    DisplayEncoder encoder;
    std::u16string shown;
    encoder.convert(bytes, shown);
    encoder.finish(shown);
    // std::mismatch with both ends given stops at the shorter range, so reaching the end of units
    // does not rule out extra units in shown; the size check covers that.
    const auto [differs, _] = std::mismatch(units.begin(), units.end(), shown.begin(), shown.end());
    EXPECT_TRUE(differs == units.end() && shown.size() == units.size())
        << "first difference at UTF-16 unit " << (differs - units.begin());
}

// One encoder serves all the pieces, so a character cut between two of them can be completed.
std::u16string display(const std::vector<std::string>& pieces) {
    DisplayEncoder encoder;
    std::u16string out;
    for (const std::string& piece : pieces) encoder.convert(piece, out);
    encoder.finish(out);
    return out;
}

struct DisplayCase {
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }
    std::string bytes;
    std::u16string shown;
};

class DisplayEncoding : public ::testing::TestWithParam<DisplayCase> {};

// The cut runs from 0 to the full size, so an empty first or last piece is covered too. How many
// U+FFFD appear must not depend on the cuts: E0 9F BF gives three, because 9F cannot follow E0,
// while E4 BD 41 gives one for the two bytes that fit together, and then the A.
TEST_P(DisplayEncoding, ShowsTheSameHoweverTheBytesAreCut) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(display({c.bytes}), c.shown);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        EXPECT_EQ(display({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.shown) << "cut at " << cut;
    }
    std::vector<std::string> single_bytes;
    for (const char byte : c.bytes) single_bytes.emplace_back(1, byte);
    EXPECT_EQ(display(single_bytes), c.shown) << "one byte at a time";
}

// Ill-formed bytes show one U+FFFD for each maximal part that could have begun a character.
INSTANTIATE_TEST_SUITE_P(
    ConsoleText, DisplayEncoding,
    ::testing::Values(DisplayCase{"", u""}, DisplayCase{"Khoor\n", u"Khoor\n"},
                      DisplayCase{"结果: 佣妀\n", u"结果: 佣妀\n"},
                      DisplayCase{"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
                                  u"\u0080\u07FF\u0800\uD7FF\uE000\uFFFF"},
                      DisplayCase{"\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF", u"\xD800\xDC00|\xDBFF\xDFFF"},
                      DisplayCase{"a\0b"s, u"a\0b"s}, DisplayCase{"\xFF", u"\uFFFD"},
                      DisplayCase{"\x80\xBF", u"\uFFFD\uFFFD"}, DisplayCase{"\xC0\x80", u"\uFFFD\uFFFD"},
                      DisplayCase{"\xC1\xBF", u"\uFFFD\uFFFD"}, DisplayCase{"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
                      DisplayCase{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      DisplayCase{"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      DisplayCase{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      DisplayCase{"\xF5\x80", u"\uFFFD\uFFFD"}, DisplayCase{"\xE4\xBD\x41", u"\uFFFDA"},
                      DisplayCase{"\xF0\x9F\x98\n", u"\uFFFD\n"}, DisplayCase{"\xE4\xBD\xE4\xBD\xA0", u"\uFFFD你"},
                      DisplayCase{"x\xF0\x9F\x98", u"x\uFFFD"}, DisplayCase{"\xE4", u"\uFFFD"}));

// The bytes F0 9F 98 80 arrive in three calls, and nothing of the character may show before the
// last byte is there. The closing finish adds nothing, since no byte is waiting by then.
TEST(DisplayEncoder, HoldsBackACutOffCharacterUntilItsEndArrives) {
    DisplayEncoder encoder;
    std::u16string out;
    encoder.convert("a\xF0\x9F", out);
    EXPECT_EQ(out, u"a");
    encoder.convert("\x98", out);
    EXPECT_EQ(out, u"a");
    encoder.convert("\x80z", out);
    EXPECT_EQ(out, u"a\xD83D\xDE00z");
    encoder.finish(out);
    EXPECT_EQ(out, u"a\xD83D\xDE00z");
}

struct LineCase {
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.expected); }
    std::u16string typed;
    bool end_of_input;
    std::string expected;
};

class ConsoleLineDecoding : public ::testing::TestWithParam<LineCase> {};

// Only a carriage return and line feed at the end turn into one line feed, so the one inside
// "a\rb" stays. The 1A unit ends the input only as the sole content of the line, with or without
// Enter; after a letter, a space or another 1A it is ordinary text.
TEST_P(ConsoleLineDecoding, EnterBecomesALineFeedAndCtrlZAloneEndsTheInput) {
    const ConsoleLine line = decode_console_line(GetParam().typed);
    EXPECT_EQ(line.end_of_input, GetParam().end_of_input);
    EXPECT_EQ(line.text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ConsoleText, ConsoleLineDecoding,
                         ::testing::Values(LineCase{u"加密\r\n", false, "加密\n"}, LineCase{u"\r\n", false, "\n"},
                                           LineCase{u" 3 \r\n", false, " 3 \n"}, LineCase{u"a\rb\r\n", false, "a\rb\n"},
                                           LineCase{u"\xD83D\xDE00\r\n", false, "\xF0\x9F\x98\x80\n"},
                                           LineCase{u"tail without Enter", false, "tail without Enter"},
                                           LineCase{u"", false, ""}, LineCase{u"\x1A\r\n", true, ""},
                                           LineCase{u"\x1A", true, ""}, LineCase{u"a\x1A\r\n", false, "a\x1A\n"},
                                           LineCase{u"\x1A\x1A\r\n", false, "\x1A\x1A\n"},
                                           LineCase{u" \x1A\r\n", false, " \x1A\n"}));

}  // namespace
}  // namespace zep
