/*
 * Encoding hands the whole text to the model's check and emit pair, while decoding is written out
 * here token by token. A text to decode goes through split_tokens first, and its list then goes to
 * decode_binary_legacy, which parses and moves each token in turn.
 */
#include "support/token_lists.hpp"

#include "model/blank.hpp"
#include "model/legacy_codec.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

OperationResult failure(std::string_view message) {
    return {false, {}, std::string(message)};
}

bool is_white_space_char(char byte) {
    return is_blank(static_cast<unsigned char>(byte));
}

}  // namespace

std::string byte_to_binary_string(std::uint8_t value) {
    std::string digits;
    // The body runs once even for 0, which gives "0". For 5 the digits grow from the front: "1",
    // "01", "101".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (value & 1)));
        value = static_cast<std::uint8_t>(value >> 1);
    } while (value != 0);
    return digits;
}

OperationResult encode_binary_legacy(std::string_view text, std::int32_t shift, Direction direction) {
    const std::int64_t delta = shift_delta(shift, direction);
    const Verdict verdict = check_legacy_encode(text, delta);
    if (!verdict.ok()) return failure(verdict.error);
    StringSink sink(verdict.output_size);
    emit_legacy_encode(text, delta, sink);
    return {true, sink.take(), {}};
}

std::vector<std::string> split_tokens(std::string_view input) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (true) {
        while (at < input.size() && is_white_space_char(input[at])) ++at;
        // Tested after the blanks are skipped, so trailing blanks add no empty token, and an empty
        // or blank input gives an empty list.
        if (at == input.size()) return tokens;
        const std::size_t start = at;
        while (at < input.size() && !is_white_space_char(input[at])) ++at;
        tokens.emplace_back(input.substr(start, at - start));
    }
}

OperationResult parse_binary_token(std::string_view token) {
    // Eight digits at most keep the value within 255, so the cast to one byte loses nothing. A
    // longer token is reported as too long even if it also holds a wrong character.
    if (token.size() > 8) return failure(messages::legacy_token_too_long);
    unsigned value = 0;
    for (const char digit : token) {
        if (digit != '0' && digit != '1') return failure(messages::legacy_not_binary);
        value = value * 2 + static_cast<unsigned>(digit - '0');
    }
    return {true, std::string(1, static_cast<char>(value)), {}};
}

OperationResult decode_binary_legacy(const std::vector<std::string>& tokens, std::int32_t shift, Direction direction) {
    if (tokens.empty()) return failure(messages::legacy_empty_input);
    // Negated to undo the encoder's move: with a delta of 3, 'A' (65) is written as 1000100 (68),
    // and 68 - 3 gives 65 again.
    const std::int64_t delta = -shift_delta(shift, direction);
    std::string output;
    output.reserve(tokens.size());
    for (const std::string& token : tokens) {
        OperationResult parsed = parse_binary_token(token);
        if (!parsed.success) return parsed;
        const std::int64_t moved = static_cast<unsigned char>(parsed.output[0]) + delta;
        // A moved value never wraps round: byte 2 moved by -3 is -1 and fails the whole call.
        if (moved < 0 || moved > 0xFF) return failure(messages::legacy_decode_out_of_range);
        output.push_back(static_cast<char>(moved));
    }
    return {true, std::move(output), {}};
}

}  // namespace zep
