#include "cipher/legacy_codec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zep {
namespace {

using namespace std::string_literals;

constexpr auto F = Direction::Forward;
constexpr auto B = Direction::Backward;

TEST(ByteToBinaryString, WritesNoLeadingZeros) {
    EXPECT_EQ(byte_to_binary_string(0), "0");
    EXPECT_EQ(byte_to_binary_string(1), "1");
    EXPECT_EQ(byte_to_binary_string(2), "10");
    EXPECT_EQ(byte_to_binary_string(5), "101");
    EXPECT_EQ(byte_to_binary_string(127), "1111111");
    EXPECT_EQ(byte_to_binary_string(128), "10000000");
    EXPECT_EQ(byte_to_binary_string(255), "11111111");
}

struct CodecCase {
    friend void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    OperationMode mode;
    std::string payload;
    std::int32_t shift;
    Direction direction;
    bool success;
    std::string expected;  // the output on success, the message on failure
};

class LegacyTable : public ::testing::TestWithParam<CodecCase> {};

TEST_P(LegacyTable, GivesExactResult) {
    const CodecCase& c = GetParam();
    const OperationResult result = execute_operation(c.mode, c.shift, c.direction, c.payload);
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.success ? result.output : result.error, c.expected);
    EXPECT_EQ(result.success ? result.error : result.output, "");
}

constexpr auto E = OperationMode::LegacyEncrypt;
constexpr auto D = OperationMode::LegacyDecrypt;
const std::string encode_range{messages::legacy_encode_out_of_range};
const std::string decode_range{messages::legacy_decode_out_of_range};
const std::string empty_input{messages::legacy_empty_input};
const std::string too_long{messages::legacy_token_too_long};
const std::string not_binary{messages::legacy_not_binary};

INSTANTIATE_TEST_SUITE_P(
    LegacyCodec, LegacyTable,
    ::testing::Values(
        CodecCase{"EncodeHi", E, "Hi", 1, F, true, "1001001 1101010"},
        CodecCase{"EncodeHello", E, "Hello", 3, F, true, "1001011 1101000 1101111 1101111 1110010"},
        CodecCase{"EncodeHelloBackward", E, "Hello", 3, B, true, "1000101 1100010 1101001 1101001 1101100"},
        CodecCase{"EncodeSpaceIsAToken", E, "a b", 0, F, true, "1100001 100000 1100010"},
        CodecCase{"EncodeBytesNotCharacters", E, "\xE4\xBD\xA0", 1, F, true, "11100101 10111110 10100001"},
        CodecCase{"EncodeEmpty", E, "", -2147483648, F, true, ""},
        CodecCase{"EncodeTopEdge", E, "a", 158, F, true, "11111111"},
        CodecCase{"EncodePastTop", E, "a", 159, F, false, encode_range},
        CodecCase{"EncodeBottomEdge", E, "a", 97, B, true, "0"},
        CodecCase{"EncodePastBottom", E, "a", 98, B, false, encode_range},
        CodecCase{"EncodeNegativeShift", E, "a", -1, F, true, "1100000"},
        CodecCase{"EncodeNegativeShiftBackward", E, "a", -1, B, true, "1100010"},
        CodecCase{"EncodeNoPartialOutput", E, "abc", 157, F, false, encode_range},
        CodecCase{"EncodeLargestShift", E, "\0"s, 2147483647, F, false, encode_range},
        CodecCase{"EncodeSmallestShiftBackward", E, "\0"s, -2147483648, B, false, encode_range},
        CodecCase{"DecodeHe", D, "1001011 1101000", 3, F, true, "He"},
        CodecCase{"DecodeMixedWhiteSpace", D, "\t1001011\n\n1101000\r\n", 3, F, true, "He"},
        CodecCase{"DecodeVerticalTabAndFormFeed", D, "\v1001011\f1101000", 3, F, true, "He"},
        CodecCase{"DecodeBytesOfCjk", D, "11100101 10111110 10100001", 1, F, true, "\xE4\xBD\xA0"},
        CodecCase{"DecodeLeadingZeros", D, "00000001", 0, F, true, "\x01"},
        CodecCase{"DecodeZeroIsNul", D, "0", 0, F, true, "\0"s},
        CodecCase{"DecodeInvalidUtf8Byte", D, "11111111", 0, F, true, "\xFF"},
        CodecCase{"DecodeEmpty", D, "", 0, F, false, empty_input},
        CodecCase{"DecodeWhiteSpaceOnly", D, " \t\r\n\v\f", 0, F, false, empty_input},
        CodecCase{"DecodeNineDigits", D, "100000000", 0, F, false, too_long},
        CodecCase{"DecodeThreeCjkCharacters", D, "一二三", 0, F, false, too_long},
        CodecCase{"DecodeTwo", D, "12", 0, F, false, not_binary},
        CodecCase{"DecodeMinus", D, "-1", 0, F, false, not_binary},
        CodecCase{"DecodePlus", D, "+1", 0, F, false, not_binary},
        CodecCase{"DecodePrefix", D, "0b1", 0, F, false, not_binary},
        CodecCase{"DecodeFullWidthOne", D, "\xEF\xBC\x91", 0, F, false, not_binary},
        CodecCase{"DecodeIdeographicSpaceSeparatesNothing", D,
                  "1\xE3\x80\x80"
                  "0",
                  0, F, false, not_binary},
        CodecCase{"DecodeNoBreakSpaceSeparatesNothing", D,
                  "1\xC2\xA0"
                  "0",
                  0, F, false, not_binary},
        CodecCase{"DecodeNulIsPartOfToken", D,
                  "1\0"s
                  "0",
                  0, F, false, not_binary},
        CodecCase{"DecodeFirstFailureDecides", D, "12 100000000", 0, F, false, not_binary},
        CodecCase{"DecodeFirstFailureDecidesReversed", D, "100000000 12", 0, F, false, too_long},
        CodecCase{"DecodeRangeBeforeLaterBadToken", D, "0 12", 1, F, false, decode_range},
        CodecCase{"DecodeBelowZero", D, "0", 1, F, false, decode_range},
        CodecCase{"DecodeAboveTop", D, "11111111", 1, B, false, decode_range},
        CodecCase{"DecodeLargestShift", D, "11111111", 2147483647, B, false, decode_range}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SplitTokens, SplitsOnTheSixSeparatorsOnly) {
    EXPECT_EQ(split_tokens(" a\tb\nc\vd\fe\rf  "), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(split_tokens("x\0y"s), (std::vector<std::string>{"x\0y"s}));
    EXPECT_TRUE(split_tokens(" \t\n").empty());
    EXPECT_TRUE(split_tokens("").empty());
}

TEST(ParseBinaryToken, ChecksLengthBeforeDigits) {
    EXPECT_EQ(parse_binary_token("101").output, "\x05");
    EXPECT_EQ(parse_binary_token("123456789").error, messages::legacy_token_too_long);
    EXPECT_EQ(parse_binary_token("1234").error, messages::legacy_not_binary);
}

TEST(DecodeBinaryLegacy, WorksOnATokenList) {
    const OperationResult result = decode_binary_legacy({"1001011", "1101000"}, 3, F);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.output, "He");
    EXPECT_EQ(decode_binary_legacy({}, 0, F).error, messages::legacy_empty_input);
}

TEST(LegacyCodec, RoundTripsEveryByteInLongText) {
    std::string text;
    for (int round = 0; round < 40; ++round) {
        for (int byte = 0; byte < 256; ++byte) text.push_back(static_cast<char>(byte));
    }
    const OperationResult tokens = encode_binary_legacy(text, 0, F);
    ASSERT_TRUE(tokens.success);
    const OperationResult back = execute_operation(OperationMode::LegacyDecrypt, 0, F, tokens.output);
    ASSERT_TRUE(back.success);
    EXPECT_EQ(back.output, text);

    const std::string narrow(10000, '\x40');
    for (const Direction direction : {F, B}) {
        const OperationResult moved = encode_binary_legacy(narrow, 17, direction);
        ASSERT_TRUE(moved.success);
        EXPECT_EQ(execute_operation(OperationMode::LegacyDecrypt, 17, direction, moved.output).output, narrow);
    }
}

}  // namespace
}  // namespace zep
