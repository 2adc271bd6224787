#pragma once
// The code-point shift behind Encrypt and Decrypt: UTF-8 in, every code point moved by the same
// signed amount, UTF-8 out. All or nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"

namespace zep {

namespace messages {
inline constexpr std::string_view invalid_utf8 = "输入文本不是合法的 UTF-8 编码。";
inline constexpr std::string_view code_point_out_of_range = "位移后的码点超出有效 Unicode 范围。";
inline constexpr std::string_view unencodable_code_point = "存在无法编码为 UTF-8 的码点。";
}  // namespace messages

// A Unicode scalar value: 0 to 0x10FFFF outside the surrogate block 0xD800 to 0xDFFF.
[[nodiscard]] constexpr bool is_valid_shifted_code_point(std::int64_t value) {
    return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Decodes RFC 3629 UTF-8 into `code_points` (passed empty); rejects every other byte sequence.
OperationResult decode_utf8(std::string_view text, std::vector<std::uint32_t>& code_points);

// Encodes code points as shortest-form UTF-8; fails on any value that is no scalar value.
OperationResult encode_utf8(const std::vector<std::uint32_t>& code_points);

// Moves every code point of `text` by `shift`: up for Forward, down for Backward.
OperationResult shift_text_utf8(std::string_view text, std::int32_t shift, Direction direction);

// The two halves of shift_text_utf8 for streaming front ends. `delta` is the signed move.
[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);

[[nodiscard]] constexpr std::int64_t shift_delta(std::int32_t shift, Direction direction) {
    return direction == Direction::Backward ? -static_cast<std::int64_t>(shift) : static_cast<std::int64_t>(shift);
}

}  // namespace zep
