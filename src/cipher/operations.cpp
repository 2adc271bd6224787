#include "cipher/operations.hpp"

#include "cipher/fault_places.hpp"
#include "cipher/routes.hpp"
#include "model/blank.hpp"
#include "model/code_point_shift.hpp"
#include "model/legacy_codec.hpp"
#include "splitting/check_ahead.hpp"
#include "splitting/split_text.hpp"
#include "splitting/stream_text.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

// Where a text may be cut in two, for each codec.
std::size_t cut_before_character(std::string_view text, std::size_t near) {
    while (near < text.size() && (static_cast<unsigned char>(text[near]) & 0xC0) == 0x80) ++near;
    return near;
}

std::size_t cut_anywhere(std::string_view, std::size_t near) {
    return near;
}

std::size_t cut_at_white_space(std::string_view text, std::size_t near) {
    while (near < text.size() && !is_blank(static_cast<unsigned char>(text[near]))) ++near;
    return near;
}

// The verdict on a whole text from those on its parts: the first part's failure, else the second's.
Verdict join_in_order(const Verdict& first, const Verdict& second) {
    if (!first.ok()) return first;
    if (!second.ok()) return second;
    return {{}, first.output_size + second.output_size};
}

Verdict join_shifted(const Verdict& first, const Verdict& second) {
    // Malformed UTF-8 anywhere outranks a code point moved out of range.
    if (first.error == messages::invalid_utf8 || second.error == messages::invalid_utf8) {
        return {messages::invalid_utf8, 0};
    }
    return join_in_order(first, second);
}

Verdict join_decoded(const Verdict& first, const Verdict& second) {
    // A part without tokens adds nothing; the whole is empty only when both parts are.
    if (first.error == messages::legacy_empty_input) return second;
    if (second.error == messages::legacy_empty_input) return first;
    return join_in_order(first, second);
}

Verdict join_encoded(const Verdict& first, const Verdict& second) {
    // Every byte gives at least one digit, so only an empty part gives no tokens, and then no space.
    const Verdict joined = join_in_order(first, second);
    if (!joined.ok() || first.output_size == 0 || second.output_size == 0) return joined;
    return {{}, joined.output_size + 1};
}

// A piece of text mostly gives as many bytes as it has, and a few more where characters grow.
constexpr SplitCodec shift_codec{check_shift, emit_shift, cut_before_character, join_shifted, 1 << 20,
                                 2 << 20,     {},         locate_shift_fault};
// Legacy encryption writes up to nine bytes for every byte it reads, and a space between the parts'
// tokens.
constexpr SplitCodec encode_codec{
    check_legacy_encode, emit_legacy_encode, cut_anywhere, join_encoded, 64 << 10, 1 << 20, " ", locate_encode_fault};
// Every byte decrypted takes a token of at least one digit and a separator.
constexpr SplitCodec decode_codec{
    check_legacy_decode, emit_legacy_decode, cut_at_white_space, join_decoded, 1 << 20, 1 << 20, {},
    locate_decode_fault};

// Pieces that a failing text is looked through for its fault: each checked whole, then the first
// that fails the same way scanned step by step.
constexpr std::size_t located_piece = std::size_t{1} << 20;

}  // namespace

Route route_of(OperationMode mode, std::int32_t shift, Direction direction) {
    switch (mode) {
        case OperationMode::Encrypt: return {&shift_codec, shift_delta(shift, Direction::Forward)};
        case OperationMode::Decrypt: return {&shift_codec, shift_delta(shift, Direction::Backward)};
        case OperationMode::LegacyEncrypt: return {&encode_codec, shift_delta(shift, direction)};
        case OperationMode::LegacyDecrypt: return {&decode_codec, -shift_delta(shift, direction)};
    }
    return {nullptr, 0};
}

Verdict check_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec == nullptr) return {messages::unknown_mode, 0};
    return check_split(*route.codec, payload, route.delta);
}

void emit_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload,
                    ByteSink& sink) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec != nullptr) emit_split(*route.codec, payload, route.delta, sink);
}

OperationResult execute_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                  std::string_view payload) {
    const Verdict verdict = check_operation(mode, shift, direction, payload);
    if (!verdict.ok()) return {false, {}, std::string(verdict.error)};
    StringSink sink(verdict.output_size);
    emit_operation(mode, shift, direction, payload, sink);
    return {true, sink.take(), {}};
}

std::optional<std::size_t> locate_fault(OperationMode mode, std::int32_t shift, Direction direction,
                                        std::string_view payload, std::string_view error) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec == nullptr || route.codec->locate == nullptr) return std::nullopt;
    const SplitCodec& codec = *route.codec;
    for (std::size_t begin = 0; begin < payload.size();) {
        std::size_t end = payload.size();
        if (payload.size() - begin > located_piece) end = codec.cut(payload, begin + located_piece);
        const std::string_view piece = payload.substr(begin, end - begin);
        if (codec.check(piece, route.delta).error == error) {
            const std::size_t at = codec.locate(piece, route.delta, error);
            if (at < piece.size()) return begin + at;
        }
        begin = end;
    }
    return std::nullopt;
}

StreamedOperation stream_operation(OperationMode mode, std::int32_t shift, Direction direction, InputSource& source,
                                   ByteSink& sink) {
    const Route route = route_of(mode, shift, direction);
    if (route.codec == nullptr) return {{messages::unknown_mode, 0}, {}, std::nullopt, {}};
    StreamOutcome streamed = stream_split(*route.codec, route.delta, source, sink);
    StreamedOperation result{streamed.verdict, streamed.read, std::nullopt, std::move(streamed.head)};
    if (streamed.fault_at != StreamOutcome::no_place) result.fault_at = streamed.fault_at;
    return result;
}

LineCheck::LineCheck(OperationMode mode, std::int32_t shift, Direction direction)
    : mode_(mode), shift_(shift), direction_(direction) {}

LineCheck::~LineCheck() = default;

void LineCheck::growing(std::string_view line_so_far) {
    if (ahead_ == nullptr) {
        const Route route = route_of(mode_, shift_, direction_);
        if (route.codec == nullptr) return;
        ahead_ = std::make_unique<CheckAhead>(route);
    }
    ahead_->offer(line_so_far);
}

void LineCheck::moving() {
    if (ahead_ != nullptr) ahead_->hold();
}

Verdict LineCheck::verdict(std::string_view line) {
    if (ahead_ != nullptr) return ahead_->finish(line);
    return check_operation(mode_, shift_, direction_, line);
}

}  // namespace zep
