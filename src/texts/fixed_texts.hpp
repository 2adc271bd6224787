#pragma once
// Every fixed text that the program writes, in one place: the operations' messages, the command
// line's usage and argument errors, the menu's banner, prompts and answers, and the lines that say
// why a run could not go on. UTF-8, byte for byte as written; the front ends add the prefixes and
// line feeds.

#include <string_view>

#include "version.hpp"

namespace zep {

namespace messages {

// An operation's failures.
inline constexpr std::string_view unknown_mode = "未知操作模式。";
inline constexpr std::string_view invalid_utf8 = "输入文本不是合法的 UTF-8 编码。";
inline constexpr std::string_view code_point_out_of_range = "位移后的码点超出有效 Unicode 范围。";
inline constexpr std::string_view legacy_encode_out_of_range = "legacy 模式位移后超出单字节范围。";
inline constexpr std::string_view legacy_empty_input = "legacy 解密输入不能为空。";
inline constexpr std::string_view legacy_token_too_long = "legacy 二进制片段长度不能超过 8 位。";
inline constexpr std::string_view legacy_not_binary = "legacy 模式只接受由 0 和 1 组成的二进制片段。";
inline constexpr std::string_view legacy_decode_out_of_range = "legacy 解密后超出单字节范围。";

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

// Why a run could not go on; a stream's failure is followed by ": ", the reason and "。".
inline constexpr std::string_view cannot_read_input = "无法读取标准输入";
inline constexpr std::string_view cannot_write_output = "无法写入标准输出";
inline constexpr std::string_view cannot_write_error = "无法写入标准错误";
inline constexpr std::string_view out_of_memory = "内存不足。";
inline constexpr std::string_view input_is_output = "标准输入与标准输出是同一个文件，输出会被再次读入。";

// The reasons, in words; system_error is followed by the system's number.
inline constexpr std::string_view reason_not_open = "未打开";
inline constexpr std::string_view reason_is_directory = "这是一个目录";
inline constexpr std::string_view reason_no_space = "设备上没有空间";
inline constexpr std::string_view reason_too_large = "文件超出大小限制";
inline constexpr std::string_view reason_device_error = "设备出错";
inline constexpr std::string_view reason_reader_gone = "读取端已关闭";
inline constexpr std::string_view reason_system_error = "系统错误 ";
inline constexpr std::string_view reason_not_found = "没有这个文件或文件夹";
inline constexpr std::string_view reason_no_permission = "没有权限";
// An output file whose folder is missing.
inline constexpr std::string_view reason_folder_missing = "所在的文件夹不存在";

// Files named on the command line; followed by the path in quotes, ": ", the reason and "。".
inline constexpr std::string_view cannot_open_file = "无法打开输入文件";
inline constexpr std::string_view cannot_read_file = "无法读取输入文件";
inline constexpr std::string_view cannot_create_file = "无法创建输出文件";
inline constexpr std::string_view cannot_write_file = "无法写入输出文件";
inline constexpr std::string_view path_open_quote = "“";
inline constexpr std::string_view path_close_quote = "”";

// Where a text from a file failed: location_prefix, the byte offset (from 0), and what is there.
inline constexpr std::string_view location_prefix = "出错位置: 第 ";
inline constexpr std::string_view at_invalid_utf8 = " 字节（从 0 起算）起不是合法的 UTF-8 编码。";
inline constexpr std::string_view at_code_point_out_of_range =
    " 字节（从 0 起算）处的字符位移后超出有效 Unicode 范围。";
inline constexpr std::string_view at_byte_out_of_range = " 字节（从 0 起算）处的字节位移后超出单字节范围。";
inline constexpr std::string_view at_bad_token = " 字节（从 0 起算）处的二进制片段无效。";
// After at_invalid_utf8, what the file most likely is.
inline constexpr std::string_view utf16_file =
    "文件以 UTF-16 字节顺序标记开头，是 UTF-16 编码的文件，请先另存为 UTF-8。";
inline constexpr std::string_view save_as_utf8 = "GBK 或 GB18030 编码的文件须先另存为 UTF-8。";

}  // namespace messages

namespace texts {

// The command line's usage, for a help request and after an argument error.
inline constexpr std::string_view usage =
    "用法:\n"
    "  main.exe --mode 加密 --shift 3 --text \"Hello\"\n"
    "  main.exe --mode 解密 --shift 3 --text \"Khoor\"\n"
    "  main.exe --mode 兼容加密 --shift 3 --direction + --text \"Hello\"\n"
    "  main.exe --mode 兼容解密 --shift 3 --direction + --input \"1001011 1101000\"\n";

// Added to the usage for a help request.
inline constexpr std::string_view usage_files =
    "  main.exe --mode 加密 --shift 3 --file 明文.txt --output 密文.txt\n"
    "  main.exe --version\n";

// The answer to --version.
inline constexpr std::string_view version_line = "ZEP加密程序 v" ZEP_VERSION "\n";

// The menu.
inline constexpr std::string_view banner =
    "欢迎使用ZEP加密程序[v" ZEP_VERSION "]。\n\n可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n";
inline constexpr std::string_view command_prompt = "\n请输入命令: ";
inline constexpr std::string_view shift_prompt = "请输入位移量: ";
inline constexpr std::string_view direction_prompt = "请输入方向（+ 或 -）: ";
inline constexpr std::string_view text_prompt = "请输入文本: ";
inline constexpr std::string_view tokens_prompt = "请输入空格分隔的二进制内容: ";
inline constexpr std::string_view result_prefix = "结果: ";
inline constexpr std::string_view error_prefix = "错误: ";
inline constexpr std::string_view empty_command = "命令不能为空。";
inline constexpr std::string_view exited = "已退出。";
inline constexpr std::string_view unsupported_command = "不支持的命令。";
inline constexpr std::string_view shift_refused = "位移量必须是合法整数。";
inline constexpr std::string_view direction_refused = "方向只能输入 + 或 -。";
inline constexpr std::string_view exit_word = "退出";
inline constexpr std::string_view exit_word_english = "exit";

}  // namespace texts

}  // namespace zep
