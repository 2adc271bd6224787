#pragma once
// The front door's operations with the splitting tuned as a test wants it: small texts split into
// many small pieces, or split even where one processor runs them. The program itself always runs
// with the default tuning.

#include <cstdint>
#include <string>
#include <string_view>

#include "cipher/routes.hpp"
#include "model/byte_sink.hpp"
#include "model/operation.hpp"
#include "splitting/split_text.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {

[[nodiscard]] inline Verdict check_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                             std::string_view payload, const Tuning& tuning) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec == nullptr) return {messages::unknown_mode, 0};
    return check_split(*route.codec, payload, route.delta, tuning);
}

inline void emit_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload,
                           ByteSink& sink, const Tuning& tuning) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec != nullptr) emit_split(*route.codec, payload, route.delta, sink, tuning);
}

[[nodiscard]] inline OperationResult execute_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                                       std::string_view payload, const Tuning& tuning) {
    const Verdict verdict = check_operation(mode, shift, direction, payload, tuning);
    if (!verdict.ok()) return {false, {}, std::string(verdict.error)};
    StringSink sink(verdict.output_size);
    emit_operation(mode, shift, direction, payload, sink, tuning);
    return {true, sink.take(), {}};
}

}  // namespace zep
