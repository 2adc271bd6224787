#include "cipher/legacy_codec.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "cipher/white_space.hpp"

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
        while (at_ < end_ && is_white_space(*at_)) ++at_;
        const unsigned char* const start = at_;
        while (at_ < end_ && !is_white_space(*at_)) ++at_;
        return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(at_ - start)};
    }

    // The value of the next token; false when none is left.
    bool next_value(TokenValue& parsed) {
        while (at_ < end_ && is_white_space(*at_)) ++at_;
        if (at_ == end_) return false;
        if (end_ - at_ > 8 && read_short_token(parsed)) return true;
        parsed = token_value(next());
        return true;
    }

private:
    // Reads a token of one to eight binary digits ended by a separator eight bytes at a time;
    // false, having read nothing, for anything else.
    bool read_short_token(TokenValue& parsed) {
        std::uint64_t word;
        std::memcpy(&word, at_, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = byte_swap(word);
        // A byte of `not_digit` is zero exactly where the text holds "0" or "1".
        const std::uint64_t not_digit = (word & 0xFEFEFEFEFEFEFEFEu) ^ 0x3030303030303030u;
        const unsigned length = not_digit == 0 ? 8u : static_cast<unsigned>(std::countr_zero(not_digit)) / 8;
        if (length == 0 || !is_white_space(at_[length])) return false;
        // Gather the low bit of each digit byte, first digit highest.
        const std::uint64_t bits = (word - 0x3030303030303030u) & 0x0101010101010101u & low_bytes(length);
        parsed = {TokenFault::None, static_cast<unsigned>((bits * 0x8040201008040201u) >> 56) >> (8 - length)};
        at_ += length;
        return true;
    }

    static constexpr std::uint64_t low_bytes(unsigned count) {
        return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
    }
    static constexpr std::uint64_t byte_swap(std::uint64_t word) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i, word >>= 8) swapped = swapped << 8 | (word & 0xFF);
        return swapped;
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// The written token of every byte value, digits left-aligned.
struct Token {
    std::array<char, 8> digits;
    std::size_t length;
};

constexpr std::array<Token, 256> make_tokens() {
    std::array<Token, 256> tokens{};
    for (unsigned value = 0; value < 256; ++value) {
        Token& token = tokens[value];
        std::size_t length = 1;
        while (length < 8 && (value >> length) != 0) ++length;
        token.length = length;
        for (std::size_t i = 0; i < length; ++i) {
            token.digits[i] = static_cast<char>('0' + ((value >> (length - 1 - i)) & 1));
        }
    }
    return tokens;
}

constexpr std::array<Token, 256> byte_tokens = make_tokens();

}  // namespace

Verdict check_legacy_encode(std::string_view text, std::int64_t delta) {
    if (text.empty()) return {};
    unsigned char lowest = 0xFF;
    unsigned char highest = 0;
    for (const char byte : text) {
        lowest = std::min(lowest, static_cast<unsigned char>(byte));
        highest = std::max(highest, static_cast<unsigned char>(byte));
    }
    if (!in_byte_range(lowest + delta) || !in_byte_range(highest + delta)) {
        return {messages::legacy_encode_out_of_range, 0};
    }
    std::size_t output_size = text.size() - 1;  // the separating spaces
    for (const char byte : text) {
        output_size += byte_tokens[static_cast<std::size_t>(static_cast<unsigned char>(byte) + delta)].length;
    }
    return {{}, output_size};
}

void emit_legacy_encode(std::string_view text, std::int64_t delta, ByteSink& sink) {
    constexpr std::size_t chunk_size = 4096;
    static_assert(chunk_size * 9 + 8 <= ByteSink::largest_reservation);
    bool first = true;
    while (!text.empty()) {
        const std::size_t chunk = std::min(chunk_size, text.size());
        // Up to nine bytes a token with its space; whole digit arrays are copied, so eight spare.
        char* out = sink.reserve(chunk * 9 + 8);
        for (std::size_t i = 0; i < chunk; ++i) {
            // The index wraps within the table, so that unchecked bytes cannot read past it.
            const Token& token = byte_tokens[static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + delta)];
            if (!first) *out++ = ' ';
            first = false;
            std::memcpy(out, token.digits.data(), token.digits.size());
            out += token.length;
        }
        sink.commit(out);
        text.remove_prefix(chunk);
    }
}

Verdict check_legacy_decode(std::string_view tokens, std::int64_t delta) {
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
    constexpr std::size_t chunk_size = 4096;
    static_assert(chunk_size <= ByteSink::largest_reservation);
    const auto byte_delta = static_cast<unsigned>(delta);
    TokenCursor cursor(tokens);
    TokenValue parsed;
    bool more = cursor.next_value(parsed);
    while (more) {
        char* const start = sink.reserve(chunk_size);
        char* const stop = start + chunk_size;
        char* out = start;
        for (; more && out != stop; more = cursor.next_value(parsed)) {
            *out++ = static_cast<char>(parsed.value + byte_delta);
        }
        sink.commit(out);
    }
}

}  // namespace zep
