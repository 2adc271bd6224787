// check_shift and emit_shift hand the text to the implementation chosen for this processor.

#include <cstddef>

#include "cipher/code_point_shift.hpp"
#include "cipher/shift_kernels.hpp"
#include "cipher/shift_level.hpp"

#if ZEP_SHIFT_AVX2 && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace zep {
namespace {

// Below this length the vector kernels' set-up costs more than they save.
constexpr std::size_t vector_threshold = 128;

bool processor_runs_avx2() {
#if !ZEP_SHIFT_AVX2
    return false;
#elif defined(_MSC_VER) && !defined(__clang__)
    int registers[4];
    __cpuid(registers, 0);
    if (registers[0] < 7) return false;
    __cpuid(registers, 1);
    const bool os_saves_ymm = (registers[2] >> 27 & 1) != 0 && (_xgetbv(0) & 6) == 6;
    const bool popcnt = (registers[2] >> 23 & 1) != 0;
    __cpuidex(registers, 7, 0);
    return os_saves_ymm && popcnt && (registers[1] >> 5 & 1) != 0;
#else
    // Also asks whether the system saves the vector registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
}

ShiftLevel best_level() {
    return processor_runs_avx2() ? ShiftLevel::Avx2 : ShiftLevel::Scalar;
}

// Set once while the program starts; a shift run before that (none is) would take the plain path.
ShiftLevel active_level = best_level();

}  // namespace

ShiftLevel shift_level() {
    return active_level;
}

std::vector<ShiftLevel> available_shift_levels() {
    std::vector<ShiftLevel> levels{ShiftLevel::Scalar};
    if (processor_runs_avx2()) levels.push_back(ShiftLevel::Avx2);
    return levels;
}

void force_shift_level(ShiftLevel level) {
    active_level = level;
}

std::string_view shift_level_name(ShiftLevel level) {
    switch (level) {
        case ShiftLevel::Scalar: return "scalar";
        case ShiftLevel::Avx2: return "avx2";
    }
    return "unknown";
}

Verdict check_shift(std::string_view text, std::int64_t delta) {
#if ZEP_SHIFT_AVX2
    if (active_level == ShiftLevel::Avx2 && text.size() >= vector_threshold) return check_shift_avx2(text, delta);
#endif
    return check_shift_scalar(text, delta);
}

void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink) {
#if ZEP_SHIFT_AVX2
    if (active_level == ShiftLevel::Avx2 && text.size() >= vector_threshold) return emit_shift_avx2(text, delta, sink);
#endif
    emit_shift_scalar(text, delta, sink);
}

}  // namespace zep
