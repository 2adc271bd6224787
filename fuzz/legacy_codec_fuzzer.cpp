// The legacy binary codec: encryption on any bytes, decryption on any token text.
//
// Input: one flag byte (bit 0 decrypt instead of encrypt, bit 1 direction Backward, bit 2 spell
// the token text from a small alphabet of digits, separators and odd bytes, bit 3 also share a token
// text between two cores), a shift, the text.

#include <bitset>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"
#include "fuzz_support.hpp"
#include "model/legacy_codec.hpp"
#include "support/token_lists.hpp"
#include "texts/fixed_texts.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;
using zep::OperationResult;
namespace messages = zep::messages;

OperationResult failed(std::string_view message) {
    return {false, {}, std::string(message)};
}

// The move that encryption makes; decryption makes the opposite one.
std::int64_t encrypting_move(std::int32_t shift, Direction direction) {
    return direction == Direction::Forward ? shift : -static_cast<std::int64_t>(shift);
}

bool in_byte_range(std::int64_t value) {
    return value >= 0 && value <= 255;
}

// Encryption straight from its rules: each moved byte in base 2 without leading zeros.
OperationResult encode_by_rules(std::string_view text, std::int32_t shift, Direction direction) {
    std::string output;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int64_t moved = static_cast<unsigned char>(text[i]) + encrypting_move(shift, direction);
        if (!in_byte_range(moved)) return failed(messages::legacy_encode_out_of_range);
        std::string digits = std::bitset<8>(static_cast<unsigned long long>(moved)).to_string();
        digits.erase(0, std::min(digits.find('1'), std::size_t{7}));
        if (i > 0) output += ' ';
        output += digits;
    }
    return {true, std::move(output), {}};
}

// The words of a text as formatted extraction under the classic locale finds them.
std::vector<std::string> classic_words(std::string_view text) {
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Each byte picks a character that matters to the token reader.
std::string spell(std::string_view bytes) {
    static constexpr char alphabet[] = {'0',  '1', '0',  '1',    '0',    '1',    ' ',    ' ',    '\t', '\n', '\v', '\f',
                                        '\r', '2', '\0', '\x80', '\xA0', '\xE3', '\x80', '\x80', '-',  '+',  'b',  '1'};
    std::string text;
    for (const char byte : bytes) text += alphabet[static_cast<unsigned char>(byte) % sizeof alphabet];
    return text;
}

void check_encrypt(std::int32_t shift, Direction direction, std::string_view text) {
    const OperationResult actual = zep::execute_operation(OperationMode::LegacyEncrypt, shift, direction, text);
    const OperationResult expected = encode_by_rules(text, shift, direction);
    FUZZ_CHECK(actual.success == expected.success);
    FUZZ_CHECK(actual.output == expected.output);
    FUZZ_CHECK(actual.error == expected.error);
    if (!actual.success) return;

    const zep::Verdict verdict = zep::check_operation(OperationMode::LegacyEncrypt, shift, direction, text);
    FUZZ_CHECK(verdict.ok() && verdict.output_size == actual.output.size());
    fuzz::ExactSink sink;
    zep::emit_operation(OperationMode::LegacyEncrypt, shift, direction, text, sink);
    FUZZ_CHECK(sink.take() == actual.output);

    if (text.empty()) return;
    const OperationResult back = zep::execute_operation(OperationMode::LegacyDecrypt, shift, direction, actual.output);
    FUZZ_CHECK(back.success);
    FUZZ_CHECK(back.output == text);
}

void check_decrypt(std::int32_t shift, Direction direction, std::string_view text, bool shared) {
    const std::vector<std::string> tokens = zep::split_tokens(text);
    FUZZ_CHECK(tokens == classic_words(text));

    const OperationResult actual = zep::execute_operation(OperationMode::LegacyDecrypt, shift, direction, text);
    const OperationResult expected = zep::decode_binary_legacy(tokens, shift, direction);
    FUZZ_CHECK(actual.success == expected.success);
    FUZZ_CHECK(actual.output == expected.output);
    FUZZ_CHECK(actual.error == expected.error);

    const zep::Verdict verdict = zep::check_operation(OperationMode::LegacyDecrypt, shift, direction, text);
    FUZZ_CHECK(verdict.error == actual.error);
    if (shared) fuzz::compare_shared(OperationMode::LegacyDecrypt, shift, direction, text, verdict, actual.output);
    if (!actual.success) {
        FUZZ_CHECK(actual.output.empty());
        FUZZ_CHECK(actual.error == messages::legacy_empty_input || actual.error == messages::legacy_token_too_long ||
                   actual.error == messages::legacy_not_binary || actual.error == messages::legacy_decode_out_of_range);
        return;
    }
    FUZZ_CHECK(actual.error.empty());
    FUZZ_CHECK(actual.output.size() == tokens.size());
    FUZZ_CHECK(verdict.output_size == actual.output.size());
    fuzz::ExactSink sink;
    zep::emit_operation(OperationMode::LegacyDecrypt, shift, direction, text, sink);
    FUZZ_CHECK(sink.take() == actual.output);

    // Each byte is its token's base-2 value moved back.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto value = static_cast<std::int64_t>(std::stoul(tokens[i], nullptr, 2));
        FUZZ_CHECK(static_cast<unsigned char>(actual.output[i]) == value - encrypting_move(shift, direction));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.byte();
    const Direction direction = flags & 2 ? Direction::Backward : Direction::Forward;
    const std::int32_t shift = input.shift();
    const bool shared = (flags & 8) != 0;
    if (!(flags & 1)) {
        check_encrypt(shift, direction, input.rest());
    } else if (flags & 4) {
        check_decrypt(shift, direction, spell(input.rest()), shared);
    } else {
        check_decrypt(shift, direction, input.rest(), shared);
    }
    return 0;
}
