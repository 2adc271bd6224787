#pragma once
// The legacy codec as calls that return the whole result, with decoding split into its steps: the
// text into a list of tokens, each token into its byte, the list into the moved bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/operation.hpp"

namespace zep {

// The token of one byte: base-2 digits without leading zeros ("0" for zero).
[[nodiscard]] std::string byte_to_binary_string(std::uint8_t value);

// Every byte moved by `shift` in `direction` and written as its token, tokens separated by single spaces.
OperationResult encode_binary_legacy(std::string_view text, std::int32_t shift, Direction direction);

// The words of `input` between runs of space, tab, line feed, vertical tab, form feed and carriage return.
[[nodiscard]] std::vector<std::string> split_tokens(std::string_view input);

// One token of one to eight binary digits; on success `output` is the one byte it stands for.
OperationResult parse_binary_token(std::string_view token);

// The bytes of `tokens`, each moved the opposite way of `shift` in `direction`.
OperationResult decode_binary_legacy(const std::vector<std::string>& tokens, std::int32_t shift, Direction direction);

}  // namespace zep
