#pragma once
// Texts that put the vector levels of the code-point shift to the test where they differ from
// character-by-character code: at the edges of their 32- and 64-byte blocks, at the code points where a
// shift changes a character's length or validity, and on damaged UTF-8. Each generator calls
// visit(text, shift) for every case; the texts are long enough for the vector levels to run.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "random_texts.hpp"
#include "shift_reference.hpp"

namespace zep::cases {

// Collects what an emitter writes, reserving only what it asks for: cheap for the many short
// texts here.
class CollectingSink final : public ByteSink {
public:
    std::string take() {
        bytes_.resize(used());
        return std::move(bytes_);
    }

private:
    void make_room(std::size_t n) override {
        const std::size_t keep = used();
        bytes_.resize(keep + n);
        cursor_ = bytes_.data() + keep;
        limit_ = bytes_.data() + bytes_.size();
    }
    [[nodiscard]] std::size_t used() const { return cursor_ ? static_cast<std::size_t>(cursor_ - bytes_.data()) : 0; }

    std::string bytes_;
};

// Puts each reservation between guard bytes, so that an emitter that writes outside the room it
// asked for is caught in any build, not only under AddressSanitizer.
class GuardedSink final : public ByteSink {
public:
    // Whether every guard byte is as it was.
    [[nodiscard]] bool intact() const {
        return std::all_of(blocks_.begin(), blocks_.end(), [](const std::string& block) {
            const auto untouched = [](char byte) { return static_cast<unsigned char>(byte) == mark; };
            return std::all_of(block.begin(), block.begin() + guard, untouched) &&
                   std::all_of(block.end() - guard, block.end(), untouched);
        });
    }
    std::string take() {
        settle();
        return std::move(collected_);
    }

private:
    static constexpr std::size_t guard = 64;
    static constexpr unsigned char mark = 0xA5;

    void make_room(std::size_t n) override {
        settle();
        std::string& block = blocks_.emplace_back(guard + n + guard, static_cast<char>(mark));
        cursor_ = start_ = block.data() + guard;
        limit_ = cursor_ + n;
    }
    void settle() {
        if (start_ != nullptr) collected_.append(start_, static_cast<std::size_t>(cursor_ - start_));
        start_ = cursor_;
    }

    std::deque<std::string> blocks_;  // a deque, so that a block never moves
    char* start_ = nullptr;           // the first byte written and not yet collected
    std::string collected_;
};

// Emits bytes that no check passed, as `emit(sink)` does, into a GuardedSink: empty when it stayed
// within the room that it reserved and wrote at most four bytes a byte (the result itself is not
// defined), else what went wrong.
template <typename Emit>
std::string emit_unchecked(std::string_view text, Emit&& emit) {
    GuardedSink sink;
    emit(sink);
    if (!sink.intact()) return "wrote outside the room it reserved";
    if (sink.take().size() > 4 * text.size()) return "wrote more than four bytes a byte";
    return {};
}

// Check, then emit what the check passed, as the front ends do; an emit of another size than the
// check announced is a failure.
template <typename Check, typename Emit>
OperationResult check_then_emit(Check&& check, Emit&& emit) {
    const Verdict verdict = check();
    if (!verdict.ok()) return {false, {}, std::string(verdict.error)};
    CollectingSink sink;
    emit(sink);
    std::string output = sink.take();
    if (output.size() != verdict.output_size) return {false, output, "the check announced another size"};
    return {true, std::move(output), {}};
}

// Encrypt or Decrypt as the front ends run them.
inline OperationResult run_shift(OperationMode mode, std::int32_t shift, const std::string& text) {
    return check_then_emit([&] { return check_operation(mode, shift, Direction::Forward, text); },
                           [&](ByteSink& sink) { emit_operation(mode, shift, Direction::Forward, text, sink); });
}

// Two-byte filler for odd `style`, so that the blocks around a character are not all ASCII.
inline void fill_to(std::string& text, std::size_t size, unsigned style) {
    if (style % 2 == 1) {
        while (text.size() + 2 <= size) text += "\xC3\xA9";
    }
    text.append(size - text.size(), static_cast<char>('a' + style % 26));
}

// `character` at each place around the first six block edges (ending one byte before an edge,
// straddling it, starting on it or one byte after it), then once more at the end of the text with
// zero to three filler bytes behind it. The edges are 64 bytes apart, so that they are edges of
// blocks of both sizes.
inline std::string around_edges(const std::string& character, unsigned style) {
    constexpr std::size_t edge = 64;
    std::string text;
    const auto length = static_cast<std::ptrdiff_t>(character.size());
    std::size_t k = 1;
    for (std::ptrdiff_t offset = -length - 1; offset <= 1; ++offset, ++k) {
        fill_to(text, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k * edge) + offset), style);
        text += character;
    }
    fill_to(text, text.size() + 40 + style % 32, style);
    text += character;
    fill_to(text, text.size() + style % 4, 0);
    return text;
}

// Every character of one, two and three bytes, each around the block edges, moved three either
// way (which carries and borrows between the bytes of a character); the ASCII and two-byte ones,
// and a sample of the others, also by 0x80 (which widens ASCII and changes the second digit).
template <typename Visit>
void for_each_block_edge_case(Visit&& visit) {
    for (std::uint32_t code_point = 0; code_point < 0x10000; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
        const std::string text = around_edges(reference::encode(code_point), code_point);
        visit(text, 3);
        if (code_point < 0x800 || code_point % 61 == 0) visit(text, 0x80);
    }
}

// Four-byte characters around the block edges: a spread over the planes, and in several planes
// those whose last one, two or three digits carry or borrow when moved. The shifts move the last
// digit alone, the last two, the third and the last, and the lead and the last (each is also run
// backwards).
template <typename Visit>
void for_each_four_byte_edge_case(Visit&& visit) {
    std::vector<std::uint32_t> characters;
    for (std::uint32_t code_point = 0x10000; code_point <= 0x10FFFF; code_point += 0x3F07) {
        characters.push_back(code_point);
    }
    for (const std::uint32_t plane : {0x10000u, 0x40000u, 0x7F000u, 0x100000u, 0x10C000u}) {
        for (const std::uint32_t low : {0x0u, 0x1u, 0x2u, 0x3Du, 0x3Fu, 0xFC0u, 0xFFDu, 0xFFFu, 0x3F000u, 0x3FFFFu}) {
            if (plane + low <= 0x10FFFF) characters.push_back(plane + low);
        }
    }
    unsigned style = 0;
    for (const std::uint32_t code_point : characters) {
        const std::string text = around_edges(reference::encode(code_point), style++);
        for (const std::int32_t shift : {3, 0x41, 0x1003, 0x40003}) visit(text, shift);
    }
}

// One character that the shift gives another length, among characters that keep theirs, at every
// place over the first blocks. The shifts are those that carry its lead byte round by a whole 256
// (so that the byte comes back among the lead bytes of its length, and only the size of the shift
// tells that the length changes), and those just large enough to change every character of its
// length.
template <typename Visit>
void for_each_lone_resized_case(Visit&& visit) {
    struct Case {
        std::uint32_t lone, among;
        std::int32_t shift;
    };
    constexpr Case lone_cases[] = {
        {'q', 0x1F600, 0x100},   {'q', 0xE9, 0x100},      {'q', 0x1F600, 0xFA0},      {0x7F, 0x1F600, 0x80},
        {0xE9, 0x1F600, 0x4000}, {0x7FF, 0x10000, 0x800}, {0x8000, 0x10000, 0xF8000}, {0xFFFF, 0x10000, 0x10000},
    };
    for (const Case& lone_case : lone_cases) {
        const std::string among = reference::encode(lone_case.among);
        for (std::size_t before = 0; before < 48; ++before) {
            std::string text;
            for (std::size_t i = 0; i < before; ++i) text += among;
            text += reference::encode(lone_case.lone);
            for (std::size_t i = 0; i < 40; ++i) text += among;
            visit(text, lone_case.shift);
        }
    }
}

// Random texts and shifts; every other text is long enough for the vector levels.
template <typename Visit>
void for_each_random_case(Visit&& visit) {
    testing::TextMaker maker(20261215);
    for (int round = 0; round < 30000; ++round) {
        std::string text = maker.text();
        if (round % 2 == 1) text += maker.text() + maker.text() + std::string(128, 'z') + maker.text();
        visit(text, maker.shift());
    }
}

// Shifts of every kind: none, small, at the length limits, across the surrogates, to the ends of
// the code space and beyond, and a spread of others.
inline std::vector<std::int32_t> sample_shifts() {
    using limits = std::numeric_limits<std::int32_t>;
    std::vector<std::int32_t> shifts = {
        0,      1,      -1,      2,        3,        -3,       0x7F,          0x80,
        -0x80,  0x7FF,  0x800,   -0x800,   2049,     0xD800,   -0xD800,       0xDFFF,
        0xE000, 0xFFFF, 0x10000, -0x10000, 0x10FFFF, 0x110000, limits::max(), limits::min()};
    std::uint32_t state = 12345;
    for (int i = 0; i < 40; ++i) {
        state = state * 1103515245u + 12345u;
        shifts.push_back(static_cast<std::int32_t>(state >> 8) % 0x110000);
    }
    return shifts;
}

// For a move down by more than ASCII spans, after which ASCII filler would leave the scalar values
// and the text would never reach the emitter: fillers that the move keeps valid, where they exist.
// One is taken to 'a', so it changes its length; the other to U+10000, so it keeps it, and a block
// of it goes through the vector paths around the character among it.
inline std::vector<std::string> fillers_kept_by_move_down(std::int32_t shift) {
    const std::int64_t distance = shift < 0 ? -std::int64_t{shift} : std::int64_t{shift};
    std::vector<std::string> fillers;
    if (distance <= 0x7F) return fillers;
    for (const std::int64_t image : {std::int64_t{'a'}, std::int64_t{0x10000}}) {
        std::int64_t code_point = distance + image;
        if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point += 0x800;  // then 'a' + 0x800
        if (code_point <= 0x10FFFF) fillers.push_back(reference::encode(static_cast<std::uint32_t>(code_point)));
    }
    return fillers;
}

// For each shift, the characters just below, on and just above every code point where the shift
// (either way) changes a length or the validity of the result: among ASCII filler, and among the
// fillers that a large move down keeps valid (then after 0 to 16 filler characters, by turns).
template <typename Visit>
void for_each_bound_case(Visit&& visit) {
    for (const std::int32_t shift : sample_shifts()) {
        const std::vector<std::string> kept_fillers = fillers_kept_by_move_down(shift);
        std::vector<std::int64_t> boundaries = {0x80, 0x800, 0xD800, 0xE000, 0x10000, 0x110000};
        for (const std::int64_t delta : {std::int64_t{shift}, -std::int64_t{shift}}) {
            for (const std::int64_t limit : {0x80, 0x800, 0xD800, 0xE000, 0x10000, 0x110000, 0}) {
                boundaries.push_back(limit - delta);
            }
        }
        unsigned style = 0;
        for (const std::int64_t boundary : boundaries) {
            for (std::int64_t code_point = boundary - 3; code_point <= boundary + 1; ++code_point) {
                if (code_point < 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) continue;
                const std::string character = reference::encode(static_cast<std::uint32_t>(code_point));
                visit(around_edges(character, style), shift);
                for (const std::string& filler : kept_fillers) {
                    std::string text;
                    for (unsigned i = 0; i < style % 17; ++i) text += filler;
                    text += character;
                    for (unsigned i = 0; i < 40; ++i) text += filler;
                    visit(text, shift);
                }
                ++style;
            }
        }
    }
}

// Two-byte characters that a backward shift makes ASCII, in runs of every length among ASCII (or,
// for shifts that would move ASCII out of range, among more such characters) and broken by
// characters that keep their length or shrink from three bytes: the runs start at every offset,
// so one of these characters straddles each block edge and the end of the emitter's chunks.
template <typename Visit>
void for_each_narrowing_case(Visit&& visit) {
    for (const std::uint32_t shift : {1u, 3u, 0x7Fu, 0x80u, 0x100u, 0x7FFu}) {
        const std::uint32_t lowest = std::max(0x80u, shift);
        const std::uint32_t highest = std::min(0x7FFu, 0x7F + shift);
        const std::string filler = shift <= 0x20 ? std::string("a~") : reference::encode(lowest);
        const std::string narrowing[] = {reference::encode(lowest), reference::encode(highest),
                                         reference::encode((lowest + highest) / 2)};
        const std::string breakers[] = {reference::encode(highest + 1), reference::encode(0x4E2D)};
        for (std::size_t offset = 0; offset < 70; ++offset) {
            std::string text;
            while (text.size() < offset) text += filler;
            for (std::size_t run = 0; text.size() < 2200; ++run) {
                for (std::size_t i = 0; i < run % 41; ++i) text += i % 3 == 0 ? narrowing[(run + i) % 3] : filler;
                text += breakers[run % 2];
            }
            visit(text, static_cast<std::int32_t>(shift));
        }
    }
}

// Long texts of printable ASCII in which the share of blocks holding a character that a forward
// shift widens changes from one stretch of 2 KiB to the next (none, a few, half, nearly all,
// all), so that the emitter meets every mix of plain and widened blocks and switches between its
// ways of taking them; now and then a two- or three-byte character breaks a block. Each is also
// given widened, so that the backward shift meets the same mixes of plain blocks and blocks to
// narrow.
template <typename Visit>
void for_each_mixed_ascii_case(Visit&& visit) {
    constexpr std::size_t stretch = 2048, block = 32;
    constexpr unsigned shares_in_eight[] = {0, 1, 4, 7, 8, 2, 0, 6, 3};
    std::uint32_t state = 2026;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (const std::int32_t shift : {3, 7, 0x21, 0x5F}) {
        // Bytes at or above 0x80 - shift widen.
        const auto first_wide = static_cast<std::uint32_t>(0x80 - shift);
        for (unsigned variant = 0; variant < 6; ++variant) {
            std::string text;
            for (std::size_t s = 0; s < std::size(shares_in_eight); ++s) {
                const unsigned share = shares_in_eight[(s + variant) % std::size(shares_in_eight)];
                for (std::size_t b = 0; b < stretch / block; ++b) {
                    const bool wide = next(8) < share;
                    for (std::size_t i = 0; i < block; ++i) {
                        text += static_cast<char>(0x20 + next(first_wide - 0x20));
                    }
                    if (wide)
                        text[text.size() - 1 - next(block)] = static_cast<char>(first_wide + next(0x7F - first_wide));
                    if (next(97) == 0) text += reference::encode(next(2) == 0 ? 0xE9 : 0x4E2D);
                }
            }
            text.resize(text.size() - variant * 5);
            visit(text, shift);
            visit(reference::shift(text, shift, Direction::Forward).output, shift);
        }
    }
}

// A character, whole or cut short, ending at each place around the first edges of groups of four
// blocks, and then only ASCII for longer than such a group: a checker may read a group of ASCII on
// its own, and must still find a character that the bytes before it left open.
template <typename Visit>
void for_each_cut_before_ascii_case(Visit&& visit) {
    for (const std::uint32_t code_point : {0xE9u, 0x7FFu, 0x800u, 0x4E2Du, 0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
        const std::string character = reference::encode(code_point);
        for (std::size_t kept = 1; kept <= character.size(); ++kept) {
            for (const std::size_t edge : {256u, 512u}) {
                for (std::size_t end = edge - 5; end <= edge + 4; ++end) {
                    std::string text(end - kept, 'a');
                    text += character.substr(0, kept);
                    text.append(300, 'b');
                    visit(text, 3);
                }
            }
        }
    }
}

// A text of all four lengths, damaged at every position: a byte replaced by one that breaks it,
// the text cut there, or an ill-formed sequence put in. Some shifts also move characters out of
// range, which the damage must outrank.
template <typename Visit>
void for_each_damaged_case(Visit&& visit) {
    std::string text;
    for (std::uint32_t i = 0; text.size() < 190; ++i) {
        static constexpr std::uint32_t pattern[] = {'{',   0x4E2D, '~',    0xE9,     0x1F600,
                                                    0x7FF, 'Q',    0xFFFF, 0x10FFFF, 0x20};
        text += reference::encode(pattern[i % std::size(pattern)]);
    }
    static constexpr unsigned char breakers[] = {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
    static const std::string ill_formed[] = {"\xED\xA0\x80", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                             std::string("\xC0\x80", 2)};
    for (std::size_t at = 0; at <= text.size(); ++at) {
        for (const std::int32_t shift : {3, 0x100000}) {
            for (const unsigned char breaker : breakers) {
                if (at == text.size()) break;
                std::string damaged = text;
                damaged[at] = static_cast<char>(breaker);
                visit(damaged, shift);
            }
            visit(text.substr(0, at) + text.substr(0, 140), shift);
            if (at >= 128) visit(text.substr(0, at), shift);
            for (const std::string& sequence : ill_formed)
                visit(text.substr(0, at) + sequence + text.substr(at), shift);
        }
    }
}

// Bytes that no check passes, which the front ends never emit: runs of lead bytes without their
// continuation bytes, of continuation bytes and of bytes that are never UTF-8, in and across the
// blocks, after 0 to 3 ASCII bytes and before lone continuation bytes, characters of every length
// and ASCII. Each comes with every sample shift and with moves down and up by 0xFF.
template <typename Visit>
void for_each_unchecked_case(Visit&& visit) {
    static constexpr unsigned char runs[] = {0x80, 0xBF, 0xC2, 0xC7, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFF};
    const std::string tail =
        "\xBF\xBC \xED\x9F\xBF}A{\xE4\xB8\xAD~\xC3\xA9\xF0\x9F\x98\x80\xDF\xBFQ" + std::string(64, 'r');
    std::vector<std::int32_t> shifts = sample_shifts();
    shifts.push_back(0xFF);
    shifts.push_back(-0xFF);
    for (const unsigned char run : runs) {
        for (const std::size_t length : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{130}}) {
            for (std::size_t prefix = 0; prefix <= 3; ++prefix) {
                const std::string text = std::string(prefix, 'a') + std::string(length, static_cast<char>(run)) + tail;
                for (const std::int32_t shift : shifts) visit(text, shift);
            }
        }
    }
}

}  // namespace zep::cases
