#pragma once
// The interactive menu: a prompt loop over the four operations.

#include <optional>

#include "cipher/operations.hpp"
#include "console/streams.hpp"

namespace zep {

// Runs the dialogue until an exit word (true) or until standard input ends or fails (false).
[[nodiscard]] bool run_menu(LineReader& in, ByteSink& out);

// Ask for a shift or a direction; nothing when the read fails or the line holds no valid value.
[[nodiscard]] std::optional<std::int32_t> prompt_shift(LineReader& in, ByteSink& out);
[[nodiscard]] std::optional<Direction> prompt_direction(LineReader& in, ByteSink& out);

}  // namespace zep
