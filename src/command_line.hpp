#pragma once
// The one-shot command-line front end.

#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/operations.hpp"
#include "console/byte_sink.hpp"

namespace zep {

namespace messages {
// The argument errors. An option given as the last argument, with no value after it, is named as
// typed and followed by missing_value; unknown_argument is followed by the argument.
inline constexpr std::string_view missing_value = " 缺少参数值。";
inline constexpr std::string_view unsupported_mode = "不支持的 mode。";
inline constexpr std::string_view shift_not_integer = "--shift 必须是合法整数。";
inline constexpr std::string_view direction_not_sign = "--direction 只能是 + 或 -。";
inline constexpr std::string_view unknown_argument = "未知参数: ";
inline constexpr std::string_view missing_required = "缺少必需参数。";
inline constexpr std::string_view legacy_needs_direction = "legacy 模式必须提供 --direction。";

// What standard error shows in front of an argument error and of an operation's failure.
inline constexpr std::string_view argument_error_prefix = "参数错误: ";
inline constexpr std::string_view execution_failed_prefix = "执行失败: ";
}  // namespace messages

struct ParsedArguments {
    OperationMode mode = OperationMode::Encrypt;
    Direction direction = Direction::Forward;
    std::int32_t shift = 0;
    std::string text;
};

// Reads the options after argv[0]. Success fills `parsed`; a help request fails with an empty
// error; an argument error fails with its message. `parsed` is written only on success.
[[nodiscard]] OperationResult parse_arguments(int argc, const char* const argv[], ParsedArguments& parsed);

// Writes the usage text.
void print_usage(ByteSink& out);

// Runs one operation from the arguments and returns the exit status.
[[nodiscard]] int run_command_line(int argc, const char* const argv[], ByteSink& out, ByteSink& err);

}  // namespace zep
