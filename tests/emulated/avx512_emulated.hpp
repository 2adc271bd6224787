#pragma once
// The AVX-512 kernels of the code-point shift built on SIMDe for any x86-64 processor
// (shift_kernels_avx512_emulated.cpp), for the tests and fuzz targets: the same promises as
// check_shift_avx512 and emit_shift_avx512.

#include <cstdint>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"

namespace zep {

[[nodiscard]] Verdict check_shift_avx512_emulated(std::string_view text, std::int64_t delta);
void emit_shift_avx512_emulated(std::string_view text, std::int64_t delta, ByteSink& sink);

}  // namespace zep
