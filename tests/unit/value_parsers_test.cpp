/*
 * Holds the parsers of typed values to an exact set of accepted spellings, mostly at the edges
 * where looser parsing would let more through. A refused text gives std::nullopt, so it can't be
 * mistaken for a value such as 0. Blanks are not treated alike: numbers and directions may have
 * them around, mode words may not.
 */
#include "front/value_parsers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zep {
namespace {

using namespace std::string_literals;

TEST(Trim, StripsOnlySpaceTabCarriageReturnAndLineFeed) {
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim(" \t\r\n \n"), "");
    EXPECT_EQ(trim(" a b "), "a b");
    EXPECT_EQ(trim("\va "), "\va");
    EXPECT_EQ(trim("a\f"), "a\f");
    EXPECT_EQ(trim("\xE3\x80\x80x\xE3\x80\x80"), "\xE3\x80\x80x\xE3\x80\x80");
    // The s suffix keeps the NUL in the string; as a plain literal the text would end before it
    // and test only the empty case.
    EXPECT_EQ(trim("\0 "s), "\0"s);
}

struct IntCase {
    // GoogleTest finds this by argument-dependent lookup and shows the text with its control bytes
    // escaped.
    friend void PrintTo(const IntCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }
    std::string text;
    std::optional<std::int32_t> expected;
};

class ParseIntStrict : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntStrict, AcceptsOnlyWholeNumbersInRange) {
    EXPECT_EQ(parse_int_strict(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Leading zeros don't make a number octal or too long: "010" is 10. A vertical tab or form feed
// passes before the digits but not after them, and a NUL passes only at the very end. The lowest
// value is written -2147483647 - 1 because 2147483648 doesn't fit an int before the minus applies.
// The last text is split since "\03" would be one octal escape.
INSTANTIATE_TEST_SUITE_P(
    ValueParsers, ParseIntStrict,
    ::testing::Values(IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1}, IntCase{"+7", 7},
                      IntCase{"007", 7}, IntCase{"010", 10}, IntCase{"-0", 0}, IntCase{" 7 ", 7}, IntCase{"\t3\r\n", 3},
                      IntCase{"\v5", 5}, IntCase{"\f5", 5}, IntCase{"00000000000000000000000000042", 42},
                      IntCase{"3\0"s, 3}, IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                      IntCase{"99999999999999999999999", std::nullopt}, IntCase{"3x", std::nullopt},
                      IntCase{"0x10", std::nullopt}, IntCase{"1e3", std::nullopt}, IntCase{"1.5", std::nullopt},
                      IntCase{"- 5", std::nullopt}, IntCase{"+", std::nullopt}, IntCase{"-", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{" \t ", std::nullopt}, IntCase{"5\v", std::nullopt},
                      IntCase{"5\f", std::nullopt}, IntCase{"1 2", std::nullopt}, IntCase{"+-1", std::nullopt},
                      IntCase{"\xEF\xBC\x91", std::nullopt}, IntCase{"3\0x"s, std::nullopt},
                      IntCase{"\0"s
                              "3",
                              std::nullopt}));

TEST(ParseDirection, PlusAndMinusWithBlanks) {
    EXPECT_EQ(parse_direction("+"), Direction::Forward);
    EXPECT_EQ(parse_direction("-"), Direction::Backward);
    EXPECT_EQ(parse_direction(" + "), Direction::Forward);
    EXPECT_EQ(parse_direction("-\r\n"), Direction::Backward);
    // "\v+" is refused here, though "\v5" passes as a number. The three-byte text is the fullwidth
    // plus sign.
    for (const char* bad : {"++", "+1", "", "\xEF\xBC\x8B", "*", "\v+"}) {
        EXPECT_EQ(parse_direction(bad), std::nullopt) << bad;
    }
}

TEST(ParseMode, ExactWordsOnly) {
    EXPECT_EQ(parse_mode("加密"), OperationMode::Encrypt);
    EXPECT_EQ(parse_mode("encrypt"), OperationMode::Encrypt);
    EXPECT_EQ(parse_mode("解密"), OperationMode::Decrypt);
    EXPECT_EQ(parse_mode("decrypt"), OperationMode::Decrypt);
    EXPECT_EQ(parse_mode("兼容加密"), OperationMode::LegacyEncrypt);
    EXPECT_EQ(parse_mode("legacy-encrypt"), OperationMode::LegacyEncrypt);
    EXPECT_EQ(parse_mode("兼容解密"), OperationMode::LegacyDecrypt);
    EXPECT_EQ(parse_mode("legacy-decrypt"), OperationMode::LegacyDecrypt);
    // Case, a blank at either end and a bare prefix each turn a known word into a refusal.
    for (const char* bad : {"Encrypt", "ENCRYPT", " encrypt", "encrypt ", "", "加密 ", "legacy"}) {
        EXPECT_EQ(parse_mode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace zep
