#pragma once
// The AVX-512 level of the code-point shift built on SIMDe for any x86-64 processor
// (src/shift/avx512/avx512_level.cpp on seam/shift/avx512/target.hpp), for the tests and fuzz
// targets: the same promises as
// avx512::check_shift and avx512::emit_shift.

#include <cstdint>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"

namespace zep::avx512_emulated {

[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);

}  // namespace zep::avx512_emulated
