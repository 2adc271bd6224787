#include "cipher/operations.hpp"

#include "cipher/code_point_shift.hpp"
#include "cipher/legacy_codec.hpp"

namespace zep {

bool mode_requires_direction(OperationMode mode) {
    return mode == OperationMode::LegacyEncrypt || mode == OperationMode::LegacyDecrypt;
}

// Encrypt always moves up and Decrypt always down, whatever the direction; the legacy modes move
// in the caller's direction to encrypt and the opposite way to decrypt, so that one direction
// serves both.
Verdict check_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload) {
    switch (mode) {
        case OperationMode::Encrypt: return check_shift(payload, shift_delta(shift, Direction::Forward));
        case OperationMode::Decrypt: return check_shift(payload, shift_delta(shift, Direction::Backward));
        case OperationMode::LegacyEncrypt: return check_legacy_encode(payload, shift_delta(shift, direction));
        case OperationMode::LegacyDecrypt: return check_legacy_decode(payload, -shift_delta(shift, direction));
    }
    return {messages::unknown_mode, 0};
}

void emit_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload,
                    ByteSink& sink) {
    switch (mode) {
        case OperationMode::Encrypt: return emit_shift(payload, shift_delta(shift, Direction::Forward), sink);
        case OperationMode::Decrypt: return emit_shift(payload, shift_delta(shift, Direction::Backward), sink);
        case OperationMode::LegacyEncrypt: return emit_legacy_encode(payload, shift_delta(shift, direction), sink);
        case OperationMode::LegacyDecrypt: return emit_legacy_decode(payload, -shift_delta(shift, direction), sink);
    }
}

OperationResult execute_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                  std::string_view payload) {
    const Verdict verdict = check_operation(mode, shift, direction, payload);
    if (!verdict.ok()) return {false, {}, std::string(verdict.error)};
    StringSink sink(verdict.output_size);
    emit_operation(mode, shift, direction, payload, sink);
    return {true, sink.take(), {}};
}

}  // namespace zep
