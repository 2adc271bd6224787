/*
 * Tests how a mode, shift and direction are routed to an operation, and that the two-step path of
 * check_operation and then emit_operation agrees with execute_operation. The parameterized test
 * here also runs the rows that other sources instantiate for OperationTable, such as the legacy
 * codec table.
 */
#include "cipher/operations.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/code_point_shift.hpp"
#include "operation_case.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

TEST_P(OperationTable, GivesExactResult) {
    const OperationCase& c = GetParam();
    expect_result(execute_operation(c.mode, c.shift, c.direction, c.payload), c.success, c.expected);
}

constexpr auto F = Direction::Forward;
constexpr auto B = Direction::Backward;

// Direction matters only to the legacy modes: Encrypt gives "Khoor" either way, while
// LegacyEncrypt with Backward moves 'a' from 97 to 96, which is 1100000. Decrypting "A" by 66
// would give 65 - 66 = -1, so it fails. The casts make values just outside the four modes, which
// must fail with a message.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationTable,
    ::testing::Values(
        OperationCase{"Encrypt", OperationMode::Encrypt, 3, F, "Hello", true, "Khoor"},
        OperationCase{"EncryptIgnoresDirection", OperationMode::Encrypt, 3, B, "Hello", true, "Khoor"},
        OperationCase{"DecryptIgnoresDirection", OperationMode::Decrypt, 3, F, "Khoor", true, "Hello"},
        OperationCase{"EncryptNegativeShift", OperationMode::Encrypt, -3, F, "Khoor", true, "Hello"},
        OperationCase{"EncryptEmpty", OperationMode::Encrypt, 0, F, "", true, ""},
        OperationCase{"DecryptOutOfRange", OperationMode::Decrypt, 66, F, "A", false,
                      std::string(messages::code_point_out_of_range)},
        OperationCase{"LegacyEncryptUsesDirection", OperationMode::LegacyEncrypt, 1, B, "a", true, "1100000"},
        OperationCase{"LegacyDecryptUsesDirection", OperationMode::LegacyDecrypt, 1, B, "1100000", true, "a"},
        OperationCase{"UnknownModeAbove", static_cast<OperationMode>(4), 0, F, "x", false, "未知操作模式。"},
        OperationCase{"UnknownModeBelow", static_cast<OperationMode>(-1), 0, F, "x", false, "未知操作模式。"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ModeRequiresDirection, OnlyTheLegacyModes) {
    EXPECT_FALSE(mode_requires_direction(OperationMode::Encrypt));
    EXPECT_FALSE(mode_requires_direction(OperationMode::Decrypt));
    EXPECT_TRUE(mode_requires_direction(OperationMode::LegacyEncrypt));
    EXPECT_TRUE(mode_requires_direction(OperationMode::LegacyDecrypt));
    // A value that is no mode answers false.
    EXPECT_FALSE(mode_requires_direction(static_cast<OperationMode>(7)));
}

// The streaming halves must give what execute_operation gives, and say the exact output size.
TEST(CheckAndEmit, AgreeWithExecuteOperation) {
    // Mixes characters of one, three and four bytes, so sizes in bytes and in characters differ.
    const std::string text = "Hello 世界 \xF0\x9F\x98\x80 " + std::string(100, 'x');
    // LegacyDecrypt is absent because this text is not a list of binary tokens.
    for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt, OperationMode::LegacyEncrypt}) {
        const Verdict verdict = check_operation(mode, 2, F, text);
        const OperationResult whole = execute_operation(mode, 2, F, text);
        // Both paths must agree on success before outputs are compared; a failed check has nothing
        // to emit.
        ASSERT_EQ(verdict.ok(), whole.success);
        if (!verdict.ok()) continue;
        EXPECT_EQ(verdict.output_size, whole.output.size());
        StringSink sink(1);  // a small start makes the sink grow while the output streams in
        emit_operation(mode, 2, F, text, sink);
        EXPECT_EQ(sink.take(), whole.output);
    }
}

}  // namespace
}  // namespace zep
