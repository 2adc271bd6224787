#include "sample_texts.hpp"

#include <cstdint>
#include <iterator>
#include <random>

namespace zep::bench {
namespace {

using Random = std::mt19937_64;

std::uint32_t pick(Random& random, std::uint32_t lowest, std::uint32_t highest) {
    return std::uniform_int_distribution<std::uint32_t>(lowest, highest)(random);
}

void append_utf8(std::string& text, std::uint32_t code_point) {
    const auto byte = [](std::uint32_t bits) { return static_cast<char>(bits); };
    if (code_point < 0x80) {
        text += byte(code_point);
    } else if (code_point < 0x800) {
        text += byte(0xC0 | (code_point >> 6));
        text += byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        text += byte(0xE0 | (code_point >> 12));
        text += byte(0x80 | ((code_point >> 6) & 0x3F));
        text += byte(0x80 | (code_point & 0x3F));
    } else {
        text += byte(0xF0 | (code_point >> 18));
        text += byte(0x80 | ((code_point >> 12) & 0x3F));
        text += byte(0x80 | ((code_point >> 6) & 0x3F));
        text += byte(0x80 | (code_point & 0x3F));
    }
}

// Fills a text of at least `size` bytes with characters drawn by `next`, then cuts it back to the
// last whole character that fits.
template <typename Draw>
std::string build(std::size_t size, Draw next) {
    Random random(size);
    std::string text;
    text.reserve(size + 4);
    std::size_t whole = 0;
    while (text.size() < size) {
        whole = text.size();
        append_utf8(text, next(random));
    }
    if (text.size() > size) text.resize(whole);
    return text;
}

// Code points of each UTF-8 length, kept `safe_shift` away from every edge that a shift could
// cross into failure: zero, the surrogate block and the top of the range.
std::uint32_t any_length(Random& random) {
    switch (pick(random, 1, 4)) {
        case 1: return pick(random, safe_shift, 0x7F);
        case 2: return pick(random, 0x80, 0x7FF);
        case 3:
            return pick(random, 0, 1) == 0 ? pick(random, 0x800, 0xD7FF - safe_shift)
                                           : pick(random, 0xE000 + safe_shift, 0xFFFF);
        default: return pick(random, 0x10000, 0x10FFFF - safe_shift);
    }
}

}  // namespace

std::string ascii_text(std::size_t size) {
    return build(size, [](Random& random) { return pick(random, 0x20, 0x7F - safe_shift); });
}

std::string printable_ascii_text(std::size_t size) {
    return build(size, [](Random& random) { return pick(random, 0x20, 0x7E); });
}

std::string cjk_text(std::size_t size) {
    return build(size, [](Random& random) { return pick(random, 0x4E00, 0x9FFF); });
}

std::string chinese_prose_text(std::size_t size) {
    // Full-width comma, colon, semicolon, question and exclamation marks, brackets; the
    // ideographic full stop and comma.
    static constexpr std::uint32_t punctuation[] = {0xFF0C, 0xFF0C, 0xFF0C, 0xFF1A, 0xFF1B, 0xFF1F,
                                                    0xFF01, 0xFF08, 0xFF09, 0x3002, 0x3002, 0x3001};
    return build(size, [](Random& random) -> std::uint32_t {
        const std::uint32_t roll = pick(random, 0, 99);
        if (roll < 8) return punctuation[pick(random, 0, std::size(punctuation) - 1)];
        if (roll < 11) return pick(random, '0', '9');
        return pick(random, 0x4E00, 0x9FFF);
    });
}

std::string mixed_text(std::size_t size) {
    return build(size, any_length);
}

std::string legacy_bytes(std::size_t size) {
    Random random(size);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(pick(random, 0, 0xF7));
    return bytes;
}

}  // namespace zep::bench
