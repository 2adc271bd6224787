/*
 * Checks how an argument list becomes a ParsedArguments record, and what the whole command line
 * then writes and returns. The parsing tests start from a prefilled record, so they can tell a
 * field that was set from one that was left alone. The tests of run_command_line capture normal
 * output and error output in two separate sinks and compare both in full, together with the exit
 * status.
 */
#include "front/command_line.hpp"
#include "version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zep {
namespace {

// Parses an argument list given without the program's name, starting from a recognisable record.
struct Parse {
    OperationResult result;
    ParsedArguments parsed;
};

// Builds the same record on every call, so the one handed to the parser can later be compared with
// a fresh one. The values follow the field order of ParsedArguments: mode, direction, shift, text,
// file, output.
ParsedArguments sentinel() {
    return {OperationMode::LegacyDecrypt, Direction::Backward, -99, "untouched", "untouched file", "untouched output"};
}

Parse parse(const std::vector<const char*>& arguments) {
    // Index 0 holds the program's name, as in main, so the real arguments begin at 1. No null
    // pointer ends this list, so only the count passed along bounds the reading.
    std::vector<const char*> argv{"main"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Parse out{{}, sentinel()};
    out.result = parse_arguments(static_cast<int>(argv.size()), argv.data(), out.parsed);
    return out;
}

// Names every field that sentinel() fills. A field added to the record has to be added here too,
// or a failed parse could change it unnoticed.
bool same(const ParsedArguments& a, const ParsedArguments& b) {
    return a.mode == b.mode && a.direction == b.direction && a.shift == b.shift && a.text == b.text &&
           a.file == b.file && a.output == b.output;
}

TEST(ParseArguments, FillsTheRecord) {
    const Parse p = parse({"--mode", "兼容解密", "--shift", "3", "--direction", "+", "--input", "1001011 1101000"});
    ASSERT_TRUE(p.result.success);
    EXPECT_EQ(p.parsed.mode, OperationMode::LegacyDecrypt);
    EXPECT_EQ(p.parsed.direction, Direction::Forward);
    EXPECT_EQ(p.parsed.shift, 3);
    EXPECT_EQ(p.parsed.text, "1001011 1101000");
}

// The encrypt mode can do without a direction, unlike the legacy modes, which fail when none is
// given.
TEST(ParseArguments, DirectionKeepsItsValueWhenNotGiven) {
    const Parse p = parse({"--mode", "encrypt", "--shift", "1", "--text", "x"});
    ASSERT_TRUE(p.result.success);
    EXPECT_EQ(p.parsed.direction, Direction::Backward);  // left as the record held it
}

// --text and --input write the same field, so the later empty --input replaces "A". An empty value
// still counts as a given text; otherwise this parse would fail for a missing argument.
TEST(ParseArguments, LastValueWins) {
    const Parse p = parse({"--shift", "3", "--text", "A", "--mode", "encrypt", "--shift", "4", "--input", ""});
    ASSERT_TRUE(p.result.success);
    EXPECT_EQ(p.parsed.shift, 4);
    EXPECT_EQ(p.parsed.text, "");
}

struct FailureCase {
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<const char*> arguments;
    std::string error;  // empty for a help request
};

class ParseFailure : public ::testing::TestWithParam<FailureCase> {};

// The record must stay whole even when valid options came before the bad one: in
// RejectedAfterValid the first --shift 1 is acceptable, yet the shift must still be -99 after the
// second one fails.
TEST_P(ParseFailure, ReportsAndLeavesRecordUntouched) {
    const Parse p = parse(GetParam().arguments);
    EXPECT_FALSE(p.result.success);
    EXPECT_EQ(p.result.error, GetParam().error);
    EXPECT_EQ(p.result.output, "");
    EXPECT_TRUE(same(p.parsed, sentinel()));
}

// Arguments are judged from left to right and the first problem decides, which is why -h and
// --bogus give different results in either order. An option takes the next argument as its value
// whatever it looks like: --mode followed by --shift reports an unsupported mode, not a missing
// value. 2147483648 is one more than a signed 32-bit integer holds. Checks for missing arguments
// come after the reading, and the missing text is reported before the missing direction.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseFailure,
    ::testing::Values(
        FailureCase{"ModeWithoutValue", {"--mode"}, "--mode 缺少参数值。"},
        FailureCase{"ModeTakesNextOption", {"--mode", "--shift", "3", "--text", "Hi"}, "不支持的 mode。"},
        FailureCase{"ShiftWithoutValue", {"--shift"}, "--shift 缺少参数值。"},
        FailureCase{
            "ShiftNotInteger", {"--mode", "encrypt", "--shift", "3x", "--text", "Hello"}, "--shift 必须是合法整数。"},
        FailureCase{"ShiftTooLarge", {"--shift", "2147483648"}, "--shift 必须是合法整数。"},
        FailureCase{"DirectionWithoutValue", {"--direction"}, "--direction 缺少参数值。"},
        FailureCase{"DirectionInvalid",
                    {"--mode", "encrypt", "--shift", "3", "--direction", "x", "--text", "Hi"},
                    "--direction 只能是 + 或 -。"},
        FailureCase{"TextWithoutValue", {"--mode", "encrypt", "--shift", "3", "--text"}, "--text 缺少参数值。"},
        FailureCase{"InputWithoutValue", {"--mode", "encrypt", "--shift", "3", "--input"}, "--input 缺少参数值。"},
        FailureCase{"UnknownBeforeHelp", {"--bogus", "-h"}, "未知参数: --bogus"},
        FailureCase{"HelpBeforeUnknown", {"-h", "--bogus"}, ""},
        FailureCase{"LongHelp", {"--mode", "encrypt", "--help"}, ""},
        FailureCase{"MissingText", {"--mode", "encrypt", "--shift", "3"}, "缺少必需参数。"},
        FailureCase{"LegacyWithoutDirection",
                    {"--mode", "legacy-encrypt", "--shift", "3", "--text", "Hi"},
                    "legacy 模式必须提供 --direction。"},
        FailureCase{"MissingComesBeforeDirection", {"--mode", "legacy-encrypt", "--shift", "3"}, "缺少必需参数。"},
        FailureCase{"StrayArgument", {"--mode", "encrypt", "--shift", "3", "--text", "Hi", "extra"}, "未知参数: extra"},
        FailureCase{"JoinedForm", {"--mode=encrypt"}, "未知参数: --mode=encrypt"},
        FailureCase{"EmptyArgument", {""}, "未知参数: "},
        FailureCase{"CaseSensitive", {"--MODE", "encrypt"}, "未知参数: --MODE"},
        FailureCase{"RejectedAfterValid", {"--shift", "1", "--shift", "x"}, "--shift 必须是合法整数。"}),
    [](const auto& test) { return std::string(test.param.name); });

// The command line's own output, written to memory.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Both sinks are emptied only after run_command_line has returned, so the strings hold all that
// was written.
Outcome run(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"main"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    StringSink out;
    StringSink err;
    const int status = run_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.take(), err.take()};
}

const std::string usage =
    "用法:\n"
    "  main.exe --mode 加密 --shift 3 --text \"Hello\"\n"
    "  main.exe --mode 解密 --shift 3 --text \"Khoor\"\n"
    "  main.exe --mode 兼容加密 --shift 3 --direction + --text \"Hello\"\n"
    "  main.exe --mode 兼容解密 --shift 3 --direction + --input \"1001011 1101000\"\n";

TEST(RunCommandLine, ChoosesStreamsAndStatus) {
    Outcome r = run({"--mode", "加密", "--shift", "3", "--text", "Hello"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Khoor\n");
    EXPECT_EQ(r.err, "");

    // Help adds the lines of the file options and the version to the usage; an error does not.
    r = run({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, usage +
                         "  main.exe --mode 加密 --shift 3 --file 明文.txt --output 密文.txt\n"
                         "  main.exe --version\n");
    EXPECT_EQ(r.err, "");

    // --version answers at once, so the unknown argument behind it is not reported.
    r = run({"--version", "--bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ZEP加密程序 v" ZEP_VERSION "\n");
    EXPECT_EQ(r.err, "");

    // A parsing error puts the usage on normal output and only the message on error output.
    r = run({"--mode", "encrypt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, usage);
    EXPECT_EQ(r.err, "参数错误: 缺少必需参数。\n");

    // 'A' is 65, and moving it back by 66 gives -1. The arguments themselves were fine, so no
    // usage is shown and normal output stays empty.
    r = run({"--mode", "解密", "--shift", "66", "--text", "A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "执行失败: 位移后的码点超出有效 Unicode 范围。\n");

    // The two tokens become the bytes 00 and FF. The expected string is given its length of 3,
    // because without it the text would end at the NUL.
    r = run({"--mode", "兼容解密", "--shift", "0", "--direction", "+", "--input", "0 11111111"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("\0\xFF\n", 3));
}

}  // namespace
}  // namespace zep
