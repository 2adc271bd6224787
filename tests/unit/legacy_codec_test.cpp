/*
 * Pins the legacy codec from three sides: its helper functions alone, a table of whole operations,
 * and long round trips. Encoding turns each byte of the text, not each character, into a binary
 * token after moving it by the shift, and joins the tokens with single spaces; decoding splits,
 * parses and moves back. The rows only supply data, since the body that runs them is the
 * OperationTable test in operations_test.cpp, so both must be linked into one test program.
 */
#include "model/legacy_codec.hpp"

#include "operation_case.hpp"
#include "support/token_lists.hpp"
#include "texts/fixed_texts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {

using namespace std::string_literals;

constexpr auto F = Direction::Forward;
constexpr auto B = Direction::Backward;

// Tokens vary in width from one digit to eight: zero still gives one digit, and 128 is the lowest
// value that needs all eight.
TEST(ByteToBinaryString, WritesNoLeadingZeros) {
    EXPECT_EQ(byte_to_binary_string(0), "0");
    EXPECT_EQ(byte_to_binary_string(1), "1");
    EXPECT_EQ(byte_to_binary_string(2), "10");
    EXPECT_EQ(byte_to_binary_string(5), "101");
    EXPECT_EQ(byte_to_binary_string(127), "1111111");
    EXPECT_EQ(byte_to_binary_string(128), "10000000");
    EXPECT_EQ(byte_to_binary_string(255), "11111111");
}

// The table runs through the operation table test of operations_test.cpp.
constexpr auto E = OperationMode::LegacyEncrypt;
// Decoding undoes the shift, so Forward subtracts here and Backward adds: 1001011 is 75, and 75 -
// 3 = 72 is 'H'.
constexpr auto D = OperationMode::LegacyDecrypt;
// On failure expect_result compares the whole message and also demands an empty output, so a row
// cannot pass with the wrong kind of error.
const std::string encode_range{messages::legacy_encode_out_of_range};
const std::string decode_range{messages::legacy_decode_out_of_range};
const std::string empty_input{messages::legacy_empty_input};
const std::string too_long{messages::legacy_token_too_long};
const std::string not_binary{messages::legacy_not_binary};

// A moved byte must stay within 0 to 255 and never wraps: 'a' is 97, so shift 158 gives 255 and
// 159 fails. With shift 157, "abc" gives 254, 255, then 256, and the two good tokens must not
// show. Decoding finishes one token before judging the next: in "0 12" the move to -1 is reported,
// not the bad digit. Some literals are cut in two because a digit right after an escape such as \0
// or \x80 would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    LegacyCodec, OperationTable,
    ::testing::Values(
        OperationCase{"EncodeHi", E, 1, F, "Hi", true, "1001001 1101010"},
        OperationCase{"EncodeHello", E, 3, F, "Hello", true, "1001011 1101000 1101111 1101111 1110010"},
        OperationCase{"EncodeHelloBackward", E, 3, B, "Hello", true, "1000101 1100010 1101001 1101001 1101100"},
        OperationCase{"EncodeSpaceIsAToken", E, 0, F, "a b", true, "1100001 100000 1100010"},
        OperationCase{"EncodeBytesNotCharacters", E, 1, F, "\xE4\xBD\xA0", true, "11100101 10111110 10100001"},
        OperationCase{"EncodeEmpty", E, -2147483648, F, "", true, ""},
        OperationCase{"EncodeTopEdge", E, 158, F, "a", true, "11111111"},
        OperationCase{"EncodePastTop", E, 159, F, "a", false, encode_range},
        OperationCase{"EncodeBottomEdge", E, 97, B, "a", true, "0"},
        OperationCase{"EncodePastBottom", E, 98, B, "a", false, encode_range},
        OperationCase{"EncodeNegativeShift", E, -1, F, "a", true, "1100000"},
        OperationCase{"EncodeNegativeShiftBackward", E, -1, B, "a", true, "1100010"},
        OperationCase{"EncodeNoPartialOutput", E, 157, F, "abc", false, encode_range},
        OperationCase{"EncodeLargestShift", E, 2147483647, F, "\0"s, false, encode_range},
        OperationCase{"EncodeSmallestShiftBackward", E, -2147483648, B, "\0"s, false, encode_range},
        OperationCase{"DecodeHe", D, 3, F, "1001011 1101000", true, "He"},
        OperationCase{"DecodeMixedWhiteSpace", D, 3, F, "\t1001011\n\n1101000\r\n", true, "He"},
        OperationCase{"DecodeVerticalTabAndFormFeed", D, 3, F, "\v1001011\f1101000", true, "He"},
        OperationCase{"DecodeBytesOfCjk", D, 1, F, "11100101 10111110 10100001", true, "\xE4\xBD\xA0"},
        OperationCase{"DecodeLeadingZeros", D, 0, F, "00000001", true, "\x01"},
        OperationCase{"DecodeZeroIsNul", D, 0, F, "0", true, "\0"s},
        OperationCase{"DecodeInvalidUtf8Byte", D, 0, F, "11111111", true, "\xFF"},
        OperationCase{"DecodeEmpty", D, 0, F, "", false, empty_input},
        OperationCase{"DecodeWhiteSpaceOnly", D, 0, F, " \t\r\n\v\f", false, empty_input},
        OperationCase{"DecodeNineDigits", D, 0, F, "100000000", false, too_long},
        OperationCase{"DecodeThreeCjkCharacters", D, 0, F, "一二三", false, too_long},
        OperationCase{"DecodeTwo", D, 0, F, "12", false, not_binary},
        OperationCase{"DecodeMinus", D, 0, F, "-1", false, not_binary},
        OperationCase{"DecodePlus", D, 0, F, "+1", false, not_binary},
        OperationCase{"DecodePrefix", D, 0, F, "0b1", false, not_binary},
        OperationCase{"DecodeFullWidthOne", D, 0, F, "\xEF\xBC\x91", false, not_binary},
        OperationCase{"DecodeIdeographicSpaceSeparatesNothing", D, 0, F,
                      "1\xE3\x80\x80"
                      "0",
                      false, not_binary},
        OperationCase{"DecodeNoBreakSpaceSeparatesNothing", D, 0, F,
                      "1\xC2\xA0"
                      "0",
                      false, not_binary},
        OperationCase{"DecodeNulIsPartOfToken", D, 0, F,
                      "1\0"s
                      "0",
                      false, not_binary},
        OperationCase{"DecodeFirstFailureDecides", D, 0, F, "12 100000000", false, not_binary},
        OperationCase{"DecodeFirstFailureDecidesReversed", D, 0, F, "100000000 12", false, too_long},
        OperationCase{"DecodeRangeBeforeLaterBadToken", D, 1, F, "0 12", false, decode_range},
        OperationCase{"DecodeBelowZero", D, 1, F, "0", false, decode_range},
        OperationCase{"DecodeAboveTop", D, 1, B, "11111111", false, decode_range},
        OperationCase{"DecodeLargestShift", D, 2147483647, B, "11111111", false, decode_range}),
    [](const auto& test) { return std::string(test.param.name); });

// Separators at either end or in a row yield no empty tokens, so text made only of them gives an
// empty list.
TEST(SplitTokens, SplitsOnTheSixSeparatorsOnly) {
    EXPECT_EQ(split_tokens(" a\tb\nc\vd\fe\rf  "), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // The s suffix keeps the bytes after the NUL; a plain literal would end at "x" and test
    // nothing.
    EXPECT_EQ(split_tokens("x\0y"s), (std::vector<std::string>{"x\0y"s}));
    EXPECT_TRUE(split_tokens(" \t\n").empty());
    EXPECT_TRUE(split_tokens("").empty());
}

// "123456789" breaks both rules, with nine characters and digits above 1, and must report its
// length; "1234" is short enough to reach the digit check.
TEST(ParseBinaryToken, ChecksLengthBeforeDigits) {
    EXPECT_EQ(parse_binary_token("101").output, "\x05");
    EXPECT_EQ(parse_binary_token("123456789").error, messages::legacy_token_too_long);
    EXPECT_EQ(parse_binary_token("1234").error, messages::legacy_not_binary);
}

// Takes tokens that are already split; an empty list fails with the same message as blank text.
TEST(DecodeBinaryLegacy, WorksOnATokenList) {
    const OperationResult result = decode_binary_legacy({"1001011", "1101000"}, 3, F);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.output, "He");
    EXPECT_EQ(decode_binary_legacy({}, 0, F).error, messages::legacy_empty_input);
}

// Shift 0 is the only one that keeps all 256 byte values in range, so the full set can be
// round-tripped only without a move.
TEST(LegacyCodec, RoundTripsEveryByteInLongText) {
    std::string text;
    for (int round = 0; round < 40; ++round) {
        // The counter is an int because an eight-bit one could never reach 256 and the loop would
        // not end.
        for (int byte = 0; byte < 256; ++byte) text.push_back(static_cast<char>(byte));
    }
    const OperationResult tokens = encode_binary_legacy(text, 0, F);
    ASSERT_TRUE(tokens.success);
    // Decoding goes through execute_operation, so splitting the 10240 joined tokens is tested
    // along with parsing them.
    const OperationResult back = execute_operation(OperationMode::LegacyDecrypt, 0, F, tokens.output);
    ASSERT_TRUE(back.success);
    EXPECT_EQ(back.output, text);

    // Covers real moves over a long text: 0x40 is 64, so shift 17 gives 81 forward (1010001) and
    // 47 backward (101111). Both stay in range, and the tokens are seven digits wide one way and
    // six the other.
    const std::string narrow(10000, '\x40');
    for (const Direction direction : {F, B}) {
        const OperationResult moved = encode_binary_legacy(narrow, 17, direction);
        ASSERT_TRUE(moved.success);
        // The same direction is passed to both halves, as decoding itself reverses it.
        EXPECT_EQ(execute_operation(OperationMode::LegacyDecrypt, 17, direction, moved.output).output, narrow);
    }
}

}  // namespace
}  // namespace zep
