#pragma once
// The code-point shift as one call that returns the whole result, and its steps as lists of code
// points: UTF-8 decoded to a list, the list moved, the list encoded.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/operation.hpp"

namespace zep {

namespace messages {
// Only encode_utf8 can meet a value that is no scalar value: the codec's check rejects any move
// that would make one.
inline constexpr std::string_view unencodable_code_point = "存在无法编码为 UTF-8 的码点。";
}  // namespace messages

// Decodes RFC 3629 UTF-8 into `code_points` (passed empty); rejects every other byte sequence.
OperationResult decode_utf8(std::string_view text, std::vector<std::uint32_t>& code_points);

// Encodes code points as shortest-form UTF-8; fails on any value that is no scalar value.
OperationResult encode_utf8(const std::vector<std::uint32_t>& code_points);

// Moves every code point of `text` by `shift`: up for Forward, down for Backward.
OperationResult shift_text_utf8(std::string_view text, std::int32_t shift, Direction direction);

}  // namespace zep
