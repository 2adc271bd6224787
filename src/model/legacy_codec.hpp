#pragma once
// The legacy binary codec: every byte moved by the shift and written as base-2 digits, one token
// per byte, tokens separated by single spaces; and the way back.

#include <cstdint>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"

namespace zep {

// `delta` is the signed move added to every byte value, as shift_delta makes it (at most 2^31
// either way): the encrypting move for encoding, its opposite for decoding.
//
// Each pair runs the same way: the check reads the whole input and decides the exact size of the
// output or the failure message; the emitter writes the output to `sink`, in pieces.
// Precondition of both emitters: their check passed this input with this delta; the output is then
// exactly as long as announced. On any other bytes an emitter still writes within its
// reservations and ends, but what it writes is unspecified.

// Fails with legacy_encode_out_of_range when a byte moved leaves 0 to 255.
[[nodiscard]] Verdict check_legacy_encode(std::string_view text, std::int64_t delta);
void emit_legacy_encode(std::string_view text, std::int64_t delta, ByteSink& sink);

// Takes the whole token text, unsplit: tokens between runs of the six white-space characters.
// Fails at the first token that is too long or not binary, or whose value moved leaves 0 to 255;
// with legacy_empty_input when there is no token.
[[nodiscard]] Verdict check_legacy_decode(std::string_view tokens, std::int64_t delta);
void emit_legacy_decode(std::string_view tokens, std::int64_t delta, ByteSink& sink);

}  // namespace zep
