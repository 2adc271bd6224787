#pragma once
// Parsers for the values a user types, shared by the command line and the menu.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/operation.hpp"

namespace zep {

// Strips spaces, tabs, carriage returns and line feeds from both ends; nothing else.
[[nodiscard]] std::string_view trim(std::string_view text);

// A whole base-10 number in the signed 32-bit range, with surrounding blanks allowed.
[[nodiscard]] std::optional<std::int32_t> parse_int_strict(std::string_view text);

// "+" is Forward and "-" is Backward, with surrounding blanks allowed.
[[nodiscard]] std::optional<Direction> parse_direction(std::string_view text);

// One of the eight mode words, exactly.
[[nodiscard]] std::optional<OperationMode> parse_mode(std::string_view text);

}  // namespace zep
