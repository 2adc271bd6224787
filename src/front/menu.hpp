#pragma once
// The interactive menu: a prompt loop over the four operations.

#include <optional>

#include "cipher/operations.hpp"
#include "platform/streams.hpp"

namespace zep {

// Runs the dialogue until an exit word (true) or until standard input ends or fails (false).
[[nodiscard]] bool run_menu(LineReader& in, ByteSink& out);

// Runs the dialogue on standard input and returns the exit status. Refuses an input that is the
// output; says on standard error why the input failed, where it failed; at a terminal, ends the
// last prompt's line when the input ends, so that what comes next starts on a line of its own.
[[nodiscard]] int run_menu_on_standard_input(ByteSink& out);

// Ask for a shift or a direction; nothing when the read fails or the line holds no valid value.
[[nodiscard]] std::optional<std::int32_t> prompt_shift(LineReader& in, ByteSink& out);
[[nodiscard]] std::optional<Direction> prompt_direction(LineReader& in, ByteSink& out);

}  // namespace zep
