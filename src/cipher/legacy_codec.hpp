#pragma once
// The legacy binary codec: every byte moved by the shift and written as base-2 digits, one token
// per byte, tokens separated by single spaces; and the way back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"

namespace zep {

namespace messages {
inline constexpr std::string_view legacy_encode_out_of_range = "legacy 模式位移后超出单字节范围。";
inline constexpr std::string_view legacy_empty_input = "legacy 解密输入不能为空。";
inline constexpr std::string_view legacy_token_too_long = "legacy 二进制片段长度不能超过 8 位。";
inline constexpr std::string_view legacy_not_binary = "legacy 模式只接受由 0 和 1 组成的二进制片段。";
inline constexpr std::string_view legacy_decode_out_of_range = "legacy 解密后超出单字节范围。";
}  // namespace messages

// The token of one byte: base-2 digits without leading zeros ("0" for zero).
[[nodiscard]] std::string byte_to_binary_string(std::uint8_t value);

OperationResult encode_binary_legacy(std::string_view text, std::int32_t shift, Direction direction);

// The words of `input` between runs of space, tab, line feed, vertical tab, form feed and carriage return.
[[nodiscard]] std::vector<std::string> split_tokens(std::string_view input);

// One token of one to eight binary digits; on success `output` is the one byte it stands for.
OperationResult parse_binary_token(std::string_view token);

OperationResult decode_binary_legacy(const std::vector<std::string>& tokens, std::int32_t shift, Direction direction);

// Streaming halves of the two legacy operations. Decoding takes the whole token text, unsplit.
[[nodiscard]] Verdict check_legacy_encode(std::string_view text, std::int32_t shift, Direction direction);
void emit_legacy_encode(std::string_view text, std::int32_t shift, Direction direction, ByteSink& sink);
[[nodiscard]] Verdict check_legacy_decode(std::string_view tokens, std::int32_t shift, Direction direction);
void emit_legacy_decode(std::string_view tokens, std::int32_t shift, Direction direction, ByteSink& sink);

}  // namespace zep
