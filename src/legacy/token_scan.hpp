#pragma once
// Fast passes over legacy token text, 64 bytes at a time: one that checks and measures the text,
// one that turns its tokens into bytes. They cover only the regular case; the codec settles
// everything else token by token.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/byte_sink.hpp"

namespace zep {

// Eight bytes of text as one word, the first byte lowest.
inline std::uint64_t load_word(const unsigned char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i, word >>= 8) swapped = swapped << 8 | (word & 0xFF);
        word = swapped;
    }
    return word;
}

// What one pass over the token text found.
struct TokenScan {
    // Every byte is "0", "1" or one of the six separators, and no token has more than eight digits.
    bool regular = true;
    // The values of all tokens, moved by the delta, stay within 0 to 255; meaningful when regular.
    bool fits = true;
    std::size_t count = 0;  // tokens, when regular
};

[[nodiscard]] TokenScan scan_binary_tokens(std::string_view text, std::int64_t delta);

// Writes the value of every token plus `delta`, modulo 256. Meant for text that the scan found
// regular; on any other bytes it stays within the text and its reservations, writing some bytes.
void decode_binary_tokens(std::string_view text, unsigned delta, ByteSink& sink);

}  // namespace zep
