/*
 * Pins the exact bytes or the exact message that shifting UTF-8 text by code points gives. A table
 * of cases runs through shift_text_utf8 and expect_result, with the edges of the encoding lengths,
 * the surrogate gap and the Unicode maximum as its main inputs. The tests after the table check
 * that a zero shift changes nothing and that a shift can be undone, then call decode_utf8,
 * encode_utf8 and is_valid_shifted_code_point directly. Texts whose bytes matter are written as
 * hexadecimal listings, so each encoded length can be read from the case.
 */
#include "model/code_point_shift.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/utf8.hpp"
#include "operation_case.hpp"
#include "support/code_point_lists.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

using namespace std::string_literals;

// Bytes from a hexadecimal listing such as "E4 B8 AD".
std::string hex(std::string_view listing) {
    std::string bytes;
    // The loop header has no step because each branch moves on by its own amount: one for a space,
    // two for a pair of digits. "C2 80" reads C2 at 0, skips the space at 2 and reads 80 at 3.
    // Both digits of a byte must be written, and text that does not start as a number makes
    // std::stoi throw.
    for (std::size_t at = 0; at < listing.size();) {
        if (listing[at] == ' ') {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(std::string(listing.substr(at, 2)), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

constexpr auto F = Direction::Forward;
constexpr auto B = Direction::Backward;

struct ShiftCase {
    // GoogleTest finds this friend through its argument and prints the case's name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // A std::string keeps its length, so a case can hold a NUL byte, as "\0"s does.
    std::string text;
    std::int32_t shift;
    Direction direction;
    bool success;
    std::string expected;  // the output on success, the message on failure
};

class ShiftTable : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftTable, GivesExactResult) {
    const ShiftCase& c = GetParam();
    expect_result(shift_text_utf8(c.text, c.shift, c.direction), c.success, c.expected);
}

const std::string range{messages::code_point_out_of_range};
const std::string malformed{messages::invalid_utf8};

// Surrogates count as places but are no valid targets: U+D7FF plus 1 lands on U+D800 and fails,
// while plus 2049 lands on U+E000 and succeeds. Moving back by -2147483648 needs more than 32
// bits, since the negated shift is 2147483648. Bad encoding outranks a range failure wherever it
// stands: in 41 80 moved back by 66 the first byte would give -1, yet the message is the one for
// malformed text. An empty text succeeds with the extreme shifts because nothing is moved.
INSTANTIATE_TEST_SUITE_P(
    CodePointShift, ShiftTable,
    ::testing::Values(
        ShiftCase{"Ascii", "Hello", 3, F, true, "Khoor"},
        ShiftCase{"AsciiBack", "Khoor", 3, B, true, "Hello"},
        ShiftCase{"SpaceMoves", "Hello World", 3, F, true, "Khoor#Zruog"},
        ShiftCase{"Cjk", hex("E4 B8 AD"), 1, F, true, hex("E4 B8 AE")},
        ShiftCase{"TwoCjk", hex("E4 BD A0 E5 A5 BD"), 1, F, true, hex("E4 BD A1 E5 A5 BE")},
        ShiftCase{"OneByteBecomesTwo", hex("7F"), 1, F, true, hex("C2 80")},
        ShiftCase{"AsciiToLatin1", "A", 128, F, true, hex("C3 81")},
        ShiftCase{"ThreeBytesBecomeFour", hex("EF BF BF"), 1, F, true, hex("F0 90 80 80")},
        ShiftCase{"FourBytesBecomeThree", hex("F0 90 80 80"), 1, B, true, hex("EF BF BF")},
        ShiftCase{"NulMoves", "\0"s, 65, F, true, "A"},
        ShiftCase{"DownToNul", "A", 65, B, true, "\0"s},
        ShiftCase{"BelowZero", "A", 66, B, false, range},
        ShiftCase{"OntoSurrogate", hex("ED 9F BF"), 1, F, false, range},
        ShiftCase{"OverSurrogates", hex("ED 9F BF"), 2049, F, true, hex("EE 80 80")},
        ShiftCase{"BackIntoSurrogates", hex("EE 80 80"), 1, B, false, range},
        ShiftCase{"AboveMaximum", hex("F4 8F BF BF"), 1, F, false, range},
        ShiftCase{"MaximumToNul", hex("F4 8F BF BF"), 1114111, B, true, "\0"s},
        ShiftCase{"LargestShift", "a", 2147483647, F, false, range},
        ShiftCase{"SmallestShiftNegated", "a", -2147483648, B, false, range},
        ShiftCase{"SmallestShiftForward", "a", -2147483648, F, false, range},
        ShiftCase{"EmptyAnyShift", "", -2147483648, B, true, ""},
        ShiftCase{"EmptyLargestShift", "", 2147483647, F, true, ""},
        ShiftCase{"OverlongNul", hex("C0 80"), 0, F, false, malformed},
        ShiftCase{"OverlongC1", hex("C1 BF"), 0, F, false, malformed},
        ShiftCase{"Overlong3", hex("E0 9F BF"), 0, F, false, malformed},
        ShiftCase{"Surrogate", hex("ED A0 80"), 0, F, false, malformed},
        ShiftCase{"Overlong4", hex("F0 8F BF BF"), 0, F, false, malformed},
        ShiftCase{"AboveMaximumEncoded", hex("F4 90 80 80"), 0, F, false, malformed},
        ShiftCase{"LeadF5", hex("F5 80 80 80"), 0, F, false, malformed},
        ShiftCase{"LeadF8", hex("F8 88 80 80 80"), 0, F, false, malformed},
        ShiftCase{"LoneContinuation", hex("80"), 0, F, false, malformed},
        ShiftCase{"CutOffTwo", hex("C2"), 0, F, false, malformed},
        ShiftCase{"CutOffThree", hex("E4 B8"), 0, F, false, malformed},
        ShiftCase{"BadContinuation", hex("E4 41 42"), 0, F, false, malformed},
        ShiftCase{"MalformedBeatsRange", hex("41 80"), 66, B, false, malformed},
        // The same precedence when the range failure comes first and the bad byte much later.
        ShiftCase{"MalformedFarBehindRange", "A" + std::string(100, 'b') + hex("FF"), 66, B, false, malformed},
        ShiftCase{"RangeFailureLateInLongText", std::string(100, 'z') + "\0"s, 1, B, false, range},
        ShiftCase{"LongAsciiIntoTwoBytes", std::string(70, 'a'), 100, F, true,
                  [] {
                      // 'a' is 97, and 97 + 100 = 197 is U+00C5, encoded as C3 85, so 70 input
                      // bytes must grow to 140.
                      std::string out;
                      for (int i = 0; i < 70; ++i) out += hex("C3 85");
                      return out;
                  }()},
        ShiftCase{"LongAsciiAcrossSurrogates", std::string(40, 'a'), 0xD800 - 'a', F, false, range}),
    [](const auto& test) { return std::string(test.param.name); });

// The samples sit on both sides of the surrogate gap, at the last three-byte value, at the maximum
// and at the first two-byte value.
TEST(CodePointShift, ShiftZeroKeepsValidTextByteForByte) {
    for (const std::string& text : {hex("EF BF BF"), hex("F4 8F BF BF"), hex("ED 9F BF"), hex("EE 80 80"), hex("C2 80"),
                                    "mixed ascii " + hex("E4 BD A0 F0 9F 98 80 C3 A9")}) {
        const OperationResult result = shift_text_utf8(text, 0, F);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.output, text);
    }
}

// The values are picked so that no shift in the list leaves the valid range: the highest, 0x10F000
// + 4000, is 0x10FFA0, and none enters the surrogates. Several change length on the way, such as
// 0x7F, which becomes two bytes when moved by 1, so the way back has to shrink them again.
TEST(CodePointShift, EncryptThenDecryptRestoresText) {
    std::string text;
    for (std::uint32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xE000u, 0xFFFFu, 0x10000u, 0x10F000u}) {
        text += encode_utf8({cp}).output;
        text.append(40, 'q');  // long ASCII runs take the block path
    }
    for (const std::int32_t shift : {1, 7, 100, 2047, 4000}) {
        const OperationResult there = shift_text_utf8(text, shift, F);
        ASSERT_TRUE(there.success) << shift;
        const OperationResult back = shift_text_utf8(there.output, shift, B);
        ASSERT_TRUE(back.success) << shift;
        EXPECT_EQ(back.output, text) << shift;
    }
}

// The four characters take one, two, three and four bytes. The values come back through the
// vector, so the result's output stays empty even on success.
TEST(DecodeUtf8, ListsCodePointsInOrder) {
    std::vector<std::uint32_t> code_points;
    const OperationResult result = decode_utf8("A" + hex("C3 A9 E4 B8 AD F0 9F 98 80"), code_points);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(code_points, (std::vector<std::uint32_t>{0x41, 0xE9, 0x4E2D, 0x1F600}));
}

// The valid 0x41 comes first to show that a later bad value discards what was encoded before it:
// the output is empty, not "A".
TEST(EncodeUtf8, RejectsValuesThatAreNoScalarValues) {
    for (const std::uint32_t bad : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        const OperationResult result = encode_utf8({0x41, bad});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, messages::unencodable_code_point);
    }
}

TEST(IsValidShiftedCodePoint, MarksTheEdges) {
    EXPECT_TRUE(is_valid_shifted_code_point(0));
    EXPECT_TRUE(is_valid_shifted_code_point(0xD7FF));
    EXPECT_TRUE(is_valid_shifted_code_point(0xE000));
    EXPECT_TRUE(is_valid_shifted_code_point(0x10FFFF));
    EXPECT_FALSE(is_valid_shifted_code_point(-1));
    EXPECT_FALSE(is_valid_shifted_code_point(0xD800));
    EXPECT_FALSE(is_valid_shifted_code_point(0xDFFF));
    EXPECT_FALSE(is_valid_shifted_code_point(0x110000));
    // The low 32 bits of this value are zero, so a check that narrowed its argument to 32 bits
    // would take it for code point 0 and accept it.
    EXPECT_FALSE(is_valid_shifted_code_point(std::int64_t{1} << 32));
}

}  // namespace
}  // namespace zep
