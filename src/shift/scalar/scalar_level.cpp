#include "model/code_point_shift.hpp"

#include <algorithm>

#include "model/utf8.hpp"
#include "shift/levels.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

// Text is walked in blocks; a block of ASCII whose shifted values all share one UTF-8 length is
// handled without decoding it character by character.
constexpr std::size_t block_size = 32;

struct ByteRange {
    unsigned lowest;
    unsigned highest;
};

ByteRange byte_range(const unsigned char* block) {
    unsigned char lowest = 0xFF;
    unsigned char highest = 0;
    for (std::size_t i = 0; i < block_size; ++i) {
        lowest = std::min(lowest, block[i]);
        highest = std::max(highest, block[i]);
    }
    return {lowest, highest};
}

// The UTF-8 length that every byte of an ASCII block has after the move, or 0 when the block is
// not ASCII, or its moved values are not all valid, or not all of one length.
std::size_t uniform_ascii_length(ByteRange range, std::int64_t delta) {
    if (range.highest >= 0x80) return 0;
    const std::int64_t low = range.lowest + delta;
    const std::int64_t high = range.highest + delta;
    const bool all_valid = low >= 0 && high <= 0x10FFFF && (high < 0xD800 || low > 0xDFFF);
    if (!all_valid) return 0;
    const std::size_t length = encoded_length(static_cast<std::uint32_t>(low));
    return length == encoded_length(static_cast<std::uint32_t>(high)) ? length : 0;
}

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

Verdict scalar::check_shift(std::string_view text, std::int64_t delta) {
    const unsigned char* at = bytes_of(text);
    const unsigned char* const end = at + text.size();
    std::size_t output_size = 0;
    // A malformed byte anywhere outranks a code point moved out of range, so a range failure is
    // only remembered and the rest of the text is still decoded.
    bool out_of_range = false;
    while (at < end) {
        const bool full_block = static_cast<std::size_t>(end - at) >= block_size;
        if (full_block) {
            if (const std::size_t length = uniform_ascii_length(byte_range(at), delta)) {
                output_size += length * block_size;
                at += block_size;
                continue;
            }
        }
        const unsigned char* const stop = full_block ? at + block_size : end;
        while (at < stop) {
            std::uint32_t code_point;
            const auto available = static_cast<std::size_t>(end - at);
            const std::size_t length =
                available >= 4 ? decode_sequence_at(at, code_point) : decode_sequence(at, available, code_point);
            if (length == 0) return {messages::invalid_utf8, 0};
            const std::int64_t next = code_point + delta;
            out_of_range |= !is_valid_shifted_code_point(next);
            output_size += encoded_length(static_cast<std::uint32_t>(next));
            at += length;
        }
    }
    if (out_of_range) return {messages::code_point_out_of_range, 0};
    return {{}, output_size};
}

void scalar::emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink) {
    constexpr std::size_t chunk_size = 64 * block_size;
    static_assert((chunk_size + 3) * 4 <= ByteSink::largest_reservation);
    const unsigned char* at = bytes_of(text);
    const unsigned char* const end = at + text.size();
    const auto byte_delta = static_cast<unsigned char>(delta);
    while (at < end) {
        const std::size_t chunk = std::min(chunk_size, static_cast<std::size_t>(end - at));
        // A byte grows to at most four, and the last character may reach three bytes past the chunk.
        char* out = sink.reserve((chunk + 3) * 4);
        const unsigned char* const chunk_end = at + chunk;
        while (at < chunk_end) {
            if (static_cast<std::size_t>(chunk_end - at) >= block_size) {
                const ByteRange range = byte_range(at);
                if (range.highest < 0x80 && range.lowest + delta >= 0 && range.highest + delta < 0x80) {
                    for (std::size_t i = 0; i < block_size; ++i) {
                        out[i] = static_cast<char>(static_cast<unsigned char>(at[i] + byte_delta));
                    }
                    out += block_size;
                    at += block_size;
                    continue;
                }
            }
            at = emit_characters(at, std::min(chunk_end, at + block_size), end, delta, out);
        }
        sink.commit(out);
    }
}

}  // namespace zep
