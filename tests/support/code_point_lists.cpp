/*
 * Decoding and encoding walk the text one character at a time through the model's functions, while
 * the whole shift takes two passes, a check and then an emit. Each function stops at its first
 * error.
 */
#include "support/code_point_lists.hpp"

#include <string>

#include "model/code_point_shift.hpp"
#include "model/utf8.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {

OperationResult decode_utf8(std::string_view text, std::vector<std::uint32_t>& code_points) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    while (at < end) {
        std::uint32_t code_point;
        const std::size_t length = decode_sequence(at, static_cast<std::size_t>(end - at), code_point);
        // A length of 0 marks a sequence that is refused. Code points read before it stay in the
        // list, so callers must look at success first.
        if (length == 0) return {false, {}, std::string(messages::invalid_utf8)};
        code_points.push_back(code_point);
        at += length;
    }
    return {true, {}, {}};
}

OperationResult encode_utf8(const std::vector<std::uint32_t>& code_points) {
    std::string output;
    char buffer[4];
    for (const std::uint32_t code_point : code_points) {
        if (!is_valid_shifted_code_point(code_point)) return {false, {}, std::string(messages::unencodable_code_point)};
        output.append(buffer, encode_code_point(code_point, buffer));
    }
    return {true, std::move(output), {}};
}

OperationResult shift_text_utf8(std::string_view text, std::int32_t shift, Direction direction) {
    const std::int64_t delta = shift_delta(shift, direction);
    const Verdict verdict = check_shift(text, delta);
    // The emit pass runs only on a text that passed the check with the same delta, and the
    // verdict's size sets up the sink.
    if (!verdict.ok()) return {false, {}, std::string(verdict.error)};
    StringSink sink(verdict.output_size);
    emit_shift(text, delta, sink);
    return {true, sink.take(), {}};
}

}  // namespace zep
