#include "legacy/token_scan.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "legacy/blocks.hpp"
#include "model/blank.hpp"
#include "model/force_inline.hpp"

namespace zep {
namespace {

using legacy_blocks::block_size;
using legacy_blocks::ByteClasses;
using legacy_blocks::classify;
using legacy_blocks::is_digit;

// The number of bits set; std::popcount calls a library routine where the processor's baseline
// has no instruction for it.
unsigned count_bits(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
}

// The value of the token whose last digit is at `last`; the seven bytes before it must be
// readable. Reads them as one word and keeps the digits above the highest byte that is none.
unsigned value_of_token_ending_at(const unsigned char* last) {
    const std::uint64_t word = load_word(last - 7);
    // Zero bytes where the word holds digits. Bit 0 of every byte is clear, so the 1 put there
    // stands for "every byte is a digit" and keeps all eight.
    const std::uint64_t not_digit = (word & 0xFEFEFEFEFEFEFEFEu) ^ 0x3030303030303030u;
    const int edge = 63 - std::countl_zero(not_digit | 1);
    const std::uint64_t bits = word & (~std::uint64_t{0} << edge) & 0x0101010101010101u;
    // Gathers bit 0 of each byte, the last digit lowest.
    return static_cast<unsigned>((bits * 0x8040201008040201u) >> 56);
}

// Follows runs of digits from block to block; reports the digits that end a run of nine or more.
class LongRuns {
public:
    std::uint64_t next(std::uint64_t digits) {
        // Bit i of each: bytes i-1..i, i-3..i, i-7..i and i-8..i are all digits.
        const std::uint64_t two = digits & (digits << 1 | digits_ >> 63);
        const std::uint64_t four = two & (two << 2 | two_ >> 62);
        const std::uint64_t eight = four & (four << 4 | four_ >> 60);
        const std::uint64_t nine = eight & (eight << 1 | eight_ >> 63);
        digits_ = digits;
        two_ = two;
        four_ = four;
        eight_ = eight;
        return nine;
    }

private:
    std::uint64_t digits_ = 0, two_ = 0, four_ = 0, eight_ = 0;
};

// `bits` moved up by `count` places (at most 63), the top of the previous block's `before` moving in.
std::uint64_t moved_up(std::uint64_t bits, std::uint64_t before, unsigned count) {
    return count == 0 ? bits : bits << count | before >> (64 - count);
}

// Follows the tokens from block to block and tells which of them hold a "1" at least `distance`
// digits before their last one, that is, which have a value of at least 2 to that power.
class OnesFarFromEnd {
public:
    explicit OnesFarFromEnd(unsigned distance) : distance_(distance) {}

    // Returns the mask of such tokens, at their last digits (bits of other bytes are unspecified).
    std::uint64_t next(std::uint64_t digits, std::uint64_t ones) {
        // Each one moved up by the distance, kept where it stays within its token.
        std::uint64_t moved = moved_up(ones, ones_, distance_) & digits;
        for (unsigned step = 1; step <= distance_; ++step) moved &= moved_up(digits, digits_, step);
        // Adding a bit that lies inside a run of digits carries out of the run, into the byte after
        // its last digit; a run that holds none of them stays as it is.
        const std::uint64_t partial = digits + moved;
        const std::uint64_t sum = partial + carry_;
        const std::uint64_t carry = std::uint64_t{partial < digits} | std::uint64_t{sum < partial};
        const std::uint64_t after_run = sum & ~digits;
        digits_ = digits;
        ones_ = ones;
        carry_ = carry;
        return after_run >> 1 | carry << 63;
    }

private:
    unsigned distance_;
    std::uint64_t digits_ = 0, ones_ = 0, carry_ = 0;
};

// Hands every block of [from, to) to `visit(at, classes, ends)`, `ends` marking the last digit of
// each token. Tokens must not cross `from` or `to`; the 7 bytes before `from` and the 64 from `to`
// on must be readable. Bytes of the last block beyond `to` count as separators.
template <typename Visit>
void for_each_block(const unsigned char* from, const unsigned char* to, Visit&& visit) {
    for (const unsigned char* at = from; at < to; at += block_size) {
        ByteClasses classes = classify(at);
        const auto size = static_cast<std::size_t>(to - at);
        bool next_is_digit = false;
        if (size < block_size) {
            const std::uint64_t inside = (std::uint64_t{1} << size) - 1;
            classes.digits &= inside;
            classes.ones &= inside;
            classes.separators |= ~inside;
        } else if (size > block_size) {
            next_is_digit = is_digit(at[block_size]);
        }
        const std::uint64_t ends = classes.digits & ~(classes.digits >> 1 | std::uint64_t{next_is_digit} << 63);
        visit(at, classes, ends);
    }
}

// Runs `walk(from, to)` over the whole text: in place where there is room around it for the
// block loads, over a copy with white space around it at the two ends. The text is cut at
// separators; returns false when it had to be cut inside a token (which then is too long).
template <typename Walk>
bool walk_text(std::string_view text, Walk&& walk) {
    constexpr std::size_t before = 8;
    constexpr std::size_t after = block_size;
    constexpr std::size_t longest_piece = 128;
    constexpr std::size_t search = 9;  // nine bytes without a separator make a token too long
    static_assert(longest_piece >= before + search && longest_piece >= after + search);

    const auto walk_copy = [&walk](const unsigned char* from, const unsigned char* to) {
        unsigned char padded[before + longest_piece + after];
        // The blocks read up to 63 bytes beyond the piece.
        const auto size = static_cast<std::size_t>(to - from);
        std::memset(padded, ' ', std::min(sizeof padded, before + size + block_size));
        if (size != 0) std::memcpy(padded + before, from, size);
        walk(padded + before, padded + before + size);
    };

    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    if (text.size() <= longest_piece) {
        walk_copy(begin, end);
        return true;
    }
    const unsigned char* head_end = begin + before;
    while (head_end < begin + before + search && !is_blank(*head_end)) ++head_end;
    const unsigned char* tail_begin = end - after;
    while (tail_begin > end - after - search && !is_blank(*tail_begin)) --tail_begin;
    const bool cut_between_tokens = is_blank(*head_end) && is_blank(*tail_begin);
    walk_copy(begin, head_end);
    walk(head_end, tail_begin);
    walk_copy(tail_begin, end);
    return cut_between_tokens;
}

}  // namespace

TokenScan scan_binary_tokens(std::string_view text, std::int64_t delta) {
    // The moved value fits where 0 <= value + delta <= 255. Most tokens are told to fit by where
    // their highest "1" lies, and only the others are read. Moving down, every value from 2^b up
    // fits, b the width of the lowest value that fits: the tokens that hold a "1" b digits or more
    // before their last one. Otherwise every value below 2^c fits, c one less than the width of one
    // more than the highest value that fits: the tokens that hold no "1" that far. When no value
    // fits, every token is read: in a regular text no "1" lies nine digits before a token's end.
    unsigned distance = 9;
    bool fit_when_far = true;
    if (delta < 0) {
        distance = std::min(static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(-delta))), distance);
    } else if (delta <= 0xFF) {
        distance = static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(0x100 - delta))) - 1;
        fit_when_far = false;
    }
    const std::uint64_t read_when_far = fit_when_far ? 0 : ~std::uint64_t{0};

    TokenScan scan;
    std::uint64_t irregular = 0;
    bool fits = true;
    const bool cut_between_tokens = walk_text(text, [&](const unsigned char* from, const unsigned char* to) {
        LongRuns long_runs;
        OnesFarFromEnd far_ones(distance);
        for_each_block(from, to, [&](const unsigned char* at, const ByteClasses& classes, std::uint64_t ends) {
            irregular |= ~(classes.digits | classes.separators) | long_runs.next(classes.digits);
            scan.count += count_bits(ends);
            std::uint64_t doubtful = ends & ~(far_ones.next(classes.digits, classes.ones) ^ read_when_far);
            for (; doubtful != 0; doubtful &= doubtful - 1) {
                const std::int64_t moved = value_of_token_ending_at(at + std::countr_zero(doubtful)) + delta;
                fits = fits && moved >= 0 && moved <= 0xFF;
            }
        });
    });
    scan.regular = cut_between_tokens && irregular == 0;
    scan.fits = fits;
    return scan;
}

void decode_binary_tokens(std::string_view text, unsigned delta, ByteSink& sink) {
    // A block ends at most 32 tokens.
    constexpr std::size_t piece = 32 * 1024;
    static_assert(piece <= ByteSink::largest_reservation);
    char* out = nullptr;
    char* limit = nullptr;
    walk_text(text, [&](const unsigned char* from, const unsigned char* to) {
        for_each_block(from, to, [&](const unsigned char* at, const ByteClasses&, std::uint64_t ends) {
            if (limit - out < static_cast<std::ptrdiff_t>(block_size / 2)) {
                if (out != nullptr) sink.commit(out);
                out = sink.reserve(piece);
                limit = out + piece;
            }
            // Locals: a byte written through `out` could alias `out` and `delta` themselves.
            char* next = out;
            const unsigned move = delta;
            for (; ends != 0; ends &= ends - 1) {
                *next++ = static_cast<char>(value_of_token_ending_at(at + std::countr_zero(ends)) + move);
            }
            out = next;
        });
    });
    if (out != nullptr) sink.commit(out);
}

}  // namespace zep
