// check_shift and emit_shift hand the text to the level chosen for this processor.

#include <cstddef>

#include "model/code_point_shift.hpp"
#include "shift/level.hpp"
#include "shift/levels.hpp"

#if ZEP_SHIFT_AVX2 && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace zep {
namespace {

#if ZEP_SHIFT_AVX2 && defined(_MSC_VER) && !defined(__clang__)
// The processor's feature bits, and the register state that the system saves on a task switch.
struct Features {
    bool avx2 = false;
    bool avx512 = false;
};

Features processor_features() {
    int registers[4];
    __cpuid(registers, 0);
    if (registers[0] < 7) return {};
    __cpuid(registers, 1);
    const bool popcnt = (registers[2] >> 23 & 1) != 0;
    if ((registers[2] >> 27 & 1) == 0) return {};  // no xgetbv
    const unsigned long long saved = _xgetbv(0);
    __cpuidex(registers, 7, 0);
    const auto bit = [](int word, int n) { return (word >> n & 1) != 0; };
    Features features;
    features.avx2 = popcnt && (saved & 0x6) == 0x6 && bit(registers[1], 5);
    // AVX-512 F, BW and VL, VBMI and VBMI2, with the mask and upper registers saved too.
    features.avx512 = features.avx2 && (saved & 0xE6) == 0xE6 && bit(registers[1], 16) && bit(registers[1], 30) &&
                      bit(registers[1], 31) && bit(registers[2], 1) && bit(registers[2], 6) && bit(registers[1], 3) &&
                      bit(registers[1], 8);
    return features;
}
#endif

bool processor_runs_avx2() {
#if !ZEP_SHIFT_AVX2
    return false;
#elif defined(_MSC_VER) && !defined(__clang__)
    return processor_features().avx2;
#else
    // Also asks whether the system saves the vector registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
}

bool processor_runs_avx512() {
#if !ZEP_SHIFT_AVX512
    return false;
#elif defined(_MSC_VER) && !defined(__clang__)
    return processor_features().avx512;
#else
    // Also asks whether the system saves the mask and 512-bit registers.
    __builtin_cpu_init();
    return processor_runs_avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
}

ShiftLevel best_level() {
    if (processor_runs_avx512()) return ShiftLevel::Avx512;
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
    if (processor_runs_avx512()) levels.push_back(ShiftLevel::Avx512);
    return levels;
}

void force_shift_level(ShiftLevel level) {
    active_level = level;
}

std::string_view shift_level_name(ShiftLevel level) {
    switch (level) {
        case ShiftLevel::Scalar: return "scalar";
        case ShiftLevel::Avx2: return "avx2";
        case ShiftLevel::Avx512: return "avx512";
    }
    return "unknown";
}

Verdict check_shift(std::string_view text, std::int64_t delta) {
    if (text.size() >= shortest_for_vectors) {
        switch (active_level) {
#if ZEP_SHIFT_AVX512
            case ShiftLevel::Avx512: return avx512::check_shift(text, delta);
#endif
#if ZEP_SHIFT_AVX2
            case ShiftLevel::Avx2: return avx2::check_shift(text, delta);
#endif
            default: break;
        }
    }
    return scalar::check_shift(text, delta);
}

void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink) {
    if (text.size() >= shortest_for_vectors) {
        switch (active_level) {
#if ZEP_SHIFT_AVX512
            case ShiftLevel::Avx512: return avx512::emit_shift(text, delta, sink);
#endif
#if ZEP_SHIFT_AVX2
            case ShiftLevel::Avx2: return avx2::emit_shift(text, delta, sink);
#endif
            default: break;
        }
    }
    scalar::emit_shift(text, delta, sink);
}

}  // namespace zep
