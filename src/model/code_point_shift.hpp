#pragma once
// The code-point shift behind Encrypt and Decrypt: UTF-8 in, every code point moved by the same
// signed amount, UTF-8 out. All or nothing.

#include <cstdint>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"

namespace zep {

// `delta` is the signed move added to every code point, as shift_delta makes it (at most 2^31
// either way).
//
// Reads the whole text and decides: the exact size of the output, or the failure message. Text
// that is no well-formed UTF-8 fails with invalid_utf8, wherever the fault lies; otherwise a code
// point moved to no scalar value fails with code_point_out_of_range.
[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);

// Writes the moved text to `sink`, in pieces. Precondition: check_shift passed this text with this
// delta; the output is then exactly as long as the check announced. On any other bytes the
// emitter still writes within its reservations and ends, but what it writes is unspecified.
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);

}  // namespace zep
