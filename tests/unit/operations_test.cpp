#include "cipher/operations.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cipher/code_point_shift.hpp"

namespace zep {
namespace {

struct DispatchCase {
    friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    OperationMode mode;
    std::int32_t shift;
    Direction direction;
    std::string payload;
    bool success;
    std::string expected;
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, RoutesModeToItsTransform) {
    const DispatchCase& c = GetParam();
    const OperationResult result = execute_operation(c.mode, c.shift, c.direction, c.payload);
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.success ? result.output : result.error, c.expected);
    EXPECT_EQ(result.success ? result.error : result.output, "");
}

constexpr auto F = Direction::Forward;
constexpr auto B = Direction::Backward;

INSTANTIATE_TEST_SUITE_P(
    Operations, Dispatch,
    ::testing::Values(
        DispatchCase{"Encrypt", OperationMode::Encrypt, 3, F, "Hello", true, "Khoor"},
        DispatchCase{"EncryptIgnoresDirection", OperationMode::Encrypt, 3, B, "Hello", true, "Khoor"},
        DispatchCase{"DecryptIgnoresDirection", OperationMode::Decrypt, 3, F, "Khoor", true, "Hello"},
        DispatchCase{"EncryptNegativeShift", OperationMode::Encrypt, -3, F, "Khoor", true, "Hello"},
        DispatchCase{"EncryptEmpty", OperationMode::Encrypt, 0, F, "", true, ""},
        DispatchCase{"DecryptOutOfRange", OperationMode::Decrypt, 66, F, "A", false,
                     std::string(messages::code_point_out_of_range)},
        DispatchCase{"LegacyEncryptUsesDirection", OperationMode::LegacyEncrypt, 1, B, "a", true, "1100000"},
        DispatchCase{"LegacyDecryptUsesDirection", OperationMode::LegacyDecrypt, 1, B, "1100000", true, "a"},
        DispatchCase{"UnknownModeAbove", static_cast<OperationMode>(4), 0, F, "x", false, "未知操作模式。"},
        DispatchCase{"UnknownModeBelow", static_cast<OperationMode>(-1), 0, F, "x", false, "未知操作模式。"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ModeRequiresDirection, OnlyTheLegacyModes) {
    EXPECT_FALSE(mode_requires_direction(OperationMode::Encrypt));
    EXPECT_FALSE(mode_requires_direction(OperationMode::Decrypt));
    EXPECT_TRUE(mode_requires_direction(OperationMode::LegacyEncrypt));
    EXPECT_TRUE(mode_requires_direction(OperationMode::LegacyDecrypt));
    EXPECT_FALSE(mode_requires_direction(static_cast<OperationMode>(7)));
}

// The streaming halves must give what execute_operation gives, and say the exact output size.
TEST(CheckAndEmit, AgreeWithExecuteOperation) {
    const std::string text = "Hello 世界 \xF0\x9F\x98\x80 " + std::string(100, 'x');
    for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt, OperationMode::LegacyEncrypt}) {
        const Verdict verdict = check_operation(mode, 2, F, text);
        const OperationResult whole = execute_operation(mode, 2, F, text);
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
