#pragma once
// The lines on standard error that say why a run could not go on: a stream that failed, memory
// that ran out, an input that is the output. Written straight to the system, without a buffer or
// an allocation, so that they still arrive when memory has run out.

#include <string_view>

#include "model/byte_sink.hpp"
#include "platform/system_io.hpp"

namespace zep {

// Writes `message` and a line feed on standard error.
void report(std::string_view message);

// Writes "`what`: reason。" and a line feed on standard error, the reason in words.
void report(std::string_view what, IoError error);

// Writes the reason for `error` in words, as `report` gives it, to `out`.
void put_reason(ByteSink& out, IoError error);

}  // namespace zep
