#pragma once
// Which level of the code-point shift runs. The program picks the best one that the
// processor supports once, at start-up; tests and benchmarks may pick another to compare them.

#include <string_view>
#include <vector>

namespace zep {

enum class ShiftLevel { Scalar, Avx2, Avx512 };

// The level that check_shift and emit_shift use now.
[[nodiscard]] ShiftLevel shift_level();

// The levels that this build has and this processor runs, the plain one first.
[[nodiscard]] std::vector<ShiftLevel> available_shift_levels();

// For tests and benchmarks: every later shift runs at `level`, which must be one of
// available_shift_levels().
void force_shift_level(ShiftLevel level);

[[nodiscard]] std::string_view shift_level_name(ShiftLevel level);

}  // namespace zep
