#include "model/legacy_codec.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "legacy/byte_survey.hpp"
#include "legacy/token_scan.hpp"
#include "model/blank.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

bool in_byte_range(std::int64_t value) {
    return value >= 0 && value <= 0xFF;
}

// The value of one token, or a failure.
enum class TokenFault { None, TooLong, NotBinary };
struct TokenValue {
    TokenFault fault;
    unsigned value;
};

TokenValue token_value(std::string_view token) {
    if (token.size() > 8) return {TokenFault::TooLong, 0};
    unsigned value = 0;
    for (const char digit : token) {
        if (digit != '0' && digit != '1') return {TokenFault::NotBinary, 0};
        value = value * 2 + static_cast<unsigned>(digit - '0');
    }
    return {TokenFault::None, value};
}

std::string_view fault_message(TokenFault fault) {
    return fault == TokenFault::TooLong ? messages::legacy_token_too_long : messages::legacy_not_binary;
}

// Walks the tokens of a text without copying them.
class TokenCursor {
public:
    explicit TokenCursor(std::string_view text)
        : at_(reinterpret_cast<const unsigned char*>(text.data())), end_(at_ + text.size()) {}

    // The next token, or an empty view when none is left.
    std::string_view next() {
        while (at_ < end_ && is_blank(*at_)) ++at_;
        const unsigned char* const start = at_;
        while (at_ < end_ && !is_blank(*at_)) ++at_;
        return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(at_ - start)};
    }

    // The value of the next token; false when none is left.
    bool next_value(TokenValue& parsed) {
        while (at_ < end_ && is_blank(*at_)) ++at_;
        if (at_ == end_) return false;
        if (end_ - at_ > 8 && read_short_token(parsed)) return true;
        parsed = token_value(next());
        return true;
    }

private:
    // Reads a token of one to eight binary digits ended by a separator eight bytes at a time;
    // false, having read nothing, for anything else.
    bool read_short_token(TokenValue& parsed) {
        const std::uint64_t word = load_word(at_);
        // A byte of `not_digit` is zero exactly where the text holds "0" or "1".
        const std::uint64_t not_digit = (word & 0xFEFEFEFEFEFEFEFEu) ^ 0x3030303030303030u;
        const unsigned length = not_digit == 0 ? 8u : static_cast<unsigned>(std::countr_zero(not_digit)) / 8;
        if (length == 0 || !is_blank(at_[length])) return false;
        // Gather the low bit of each digit byte, first digit highest.
        const std::uint64_t bits = word & 0x0101010101010101u & (~std::uint64_t{0} >> (64 - 8 * length));
        parsed = {TokenFault::None, static_cast<unsigned>((bits * 0x8040201008040201u) >> 56) >> (8 - length)};
        at_ += length;
        return true;
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// The written token of every byte value followed by a space, in a slot of 16 bytes that the
// encoder copies whole.
struct alignas(16) Token {
    std::array<char, 15> text;
    std::uint8_t spaced_length;  // the digits and the space
};
static_assert(sizeof(Token) == 16);

constexpr std::array<Token, 256> make_tokens() {
    std::array<Token, 256> tokens{};
    for (unsigned value = 0; value < 256; ++value) {
        Token& token = tokens[value];
        const auto length = static_cast<std::uint8_t>(binary_width(value));
        token.spaced_length = static_cast<std::uint8_t>(length + 1);
        for (std::size_t i = 0; i < length; ++i) {
            token.text[i] = static_cast<char>('0' + ((value >> (length - 1 - i)) & 1));
        }
        token.text[length] = ' ';
    }
    return tokens;
}

constexpr std::array<Token, 256> byte_tokens = make_tokens();

// The token of a byte moved by `delta`; the index wraps within the table, so that bytes that the
// check did not pass cannot read past it.
const Token& moved_token(char byte, std::int64_t delta) {
    return byte_tokens[static_cast<unsigned char>(static_cast<unsigned char>(byte) + delta)];
}

}  // namespace

Verdict check_legacy_encode(std::string_view text, std::int64_t delta) {
    if (text.empty()) return {};
    const ByteSurvey survey = survey_bytes(text, static_cast<unsigned char>(delta));
    if (!in_byte_range(survey.lowest + delta) || !in_byte_range(survey.highest + delta)) {
        return {messages::legacy_encode_out_of_range, 0};
    }
    return {{}, survey.digits + text.size() - 1};  // and the separating spaces
}

void emit_legacy_encode(std::string_view text, std::int64_t delta, ByteSink& sink) {
    if (text.empty()) return;
    // Small pieces, so that a buffered sink fills nearly up before it passes them on.
    constexpr std::size_t chunk_size = 512;
    // Nine bytes a token with its space; each token is copied as its whole slot.
    constexpr std::size_t room = chunk_size * 9 + sizeof(Token);
    static_assert(room <= ByteSink::largest_reservation);
    const auto put = [](char*& out, const Token& token) {
        std::memcpy(out, &token, sizeof token);
        out += token.spaced_length;
    };
    char* out = nullptr;
    while (!text.empty()) {
        const std::size_t chunk = std::min(chunk_size, text.size());
        out = sink.reserve(room);
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time, moved together: the low seven bits of each byte are added
            // apart from the top bit, so that no carry crosses into the next byte.
            const std::uint64_t moves = 0x0101010101010101u * static_cast<unsigned char>(delta);
            for (; i + 8 <= chunk; i += 8) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + i, sizeof word);
                const std::uint64_t low = (word & 0x7F7F7F7F7F7F7F7Fu) + (moves & 0x7F7F7F7F7F7F7F7Fu);
                const std::uint64_t moved = low ^ ((word ^ moves) & 0x8080808080808080u);
                for (unsigned k = 0; k < 8; ++k) put(out, byte_tokens[(moved >> (8 * k)) & 0xFF]);
            }
        }
        for (; i < chunk; ++i) put(out, moved_token(text[i], delta));
        text.remove_prefix(chunk);
        // Every token but the last is followed by its space.
        sink.commit(text.empty() ? out - 1 : out);
    }
}

// Below this many bytes of tokens, reading them one by one costs less than setting up the block
// passes.
constexpr std::size_t shortest_for_blocks = 256;

Verdict check_legacy_decode(std::string_view tokens, std::int64_t delta) {
    if (tokens.size() >= shortest_for_blocks) {
        const TokenScan scan = scan_binary_tokens(tokens, delta);
        if (scan.regular && scan.fits && scan.count != 0) return {{}, scan.count};
    }
    // Token by token; where something fails, the first failure decides the message.
    TokenCursor cursor(tokens);
    std::size_t count = 0;
    for (TokenValue parsed; cursor.next_value(parsed); ++count) {
        if (parsed.fault != TokenFault::None) return {fault_message(parsed.fault), 0};
        if (!in_byte_range(parsed.value + delta)) return {messages::legacy_decode_out_of_range, 0};
    }
    if (count == 0) return {messages::legacy_empty_input, 0};
    return {{}, count};
}

void emit_legacy_decode(std::string_view tokens, std::int64_t delta, ByteSink& sink) {
    const auto byte_delta = static_cast<unsigned>(delta);
    if (tokens.size() >= shortest_for_blocks) return decode_binary_tokens(tokens, byte_delta, sink);
    // No more tokens than bytes, so one reservation holds them all.
    static_assert(shortest_for_blocks <= ByteSink::largest_reservation);
    char* out = sink.reserve(tokens.size());
    TokenCursor cursor(tokens);
    for (TokenValue parsed; cursor.next_value(parsed);) *out++ = static_cast<char>(parsed.value + byte_delta);
    sink.commit(out);
}

}  // namespace zep
