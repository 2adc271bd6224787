#pragma once
// The lines on standard error that say why a run could not go on: a stream that failed, memory
// that ran out, an input that is the output. Written straight to the system, without a buffer or
// an allocation, so that they still arrive when memory has run out.

#include <string_view>

#include "console/system_io.hpp"

namespace zep {

namespace messages {
inline constexpr std::string_view cannot_read_input = "无法读取标准输入";
inline constexpr std::string_view cannot_write_output = "无法写入标准输出";
inline constexpr std::string_view cannot_write_error = "无法写入标准错误";
inline constexpr std::string_view out_of_memory = "内存不足。";
inline constexpr std::string_view input_is_output = "标准输入与标准输出是同一个文件，输出会被再次读入。";
}  // namespace messages

// Writes `message` and a line feed on standard error.
void report(std::string_view message);

// Writes "`what`: reason。" and a line feed on standard error, the reason in words.
void report(std::string_view what, IoError error);

}  // namespace zep
