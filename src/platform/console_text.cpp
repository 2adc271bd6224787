#include "platform/console_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

// This file decodes and encodes UTF-8 on its own rather than with the codec's cipher/utf8.hpp. The
// two decoders answer different questions: the codec's only accepts or rejects a character, and is
// shaped for speed on text of one script; this one must tell a character cut off at the end of a
// piece, to be held until the rest arrives, from an ill-formed one, and must say how many bytes
// one U+FFFD stands for. And console/ is the I/O layer, which depends on nothing of the cipher.

namespace zep {
namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr char16_t ctrl_z = 0x1A;

bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_code_point(char32_t code_point, std::string& out) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
        return;
    }
    const std::size_t length = code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
    static constexpr unsigned char lead_bits[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    out.push_back(static_cast<char>(lead_bits[length] | code_point >> (6 * (length - 1))));
    for (std::size_t i = length - 1; i-- > 0;) out.push_back(static_cast<char>(0x80 | (code_point >> (6 * i) & 0x3F)));
}

void append_utf16(char32_t code_point, std::u16string& out) {
    if (code_point < 0x10000) {
        out.push_back(static_cast<char16_t>(code_point));
    } else {
        const char32_t offset = code_point - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
}

// What the bytes at the start of a piece of UTF-8 hold.
struct Step {
    enum Kind { Character, Invalid, CutOff } kind;
    std::size_t length;  // bytes taken: the character, or the ill-formed part to replace
    char32_t code_point;
};

// The range that the second byte of a sequence must lie in, which rules out overlong forms,
// surrogates and values above U+10FFFF; and the sequence's length. Length 0: no lead byte.
struct Lead {
    std::size_t length;
    unsigned char second_low;
    unsigned char second_high;
};

Lead classify_lead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

Step next_step(const unsigned char* at, std::size_t available) {
    if (at[0] < 0x80) return {Step::Character, 1, at[0]};
    const Lead lead = classify_lead(at[0]);
    if (lead.length == 0) return {Step::Invalid, 1, replacement_character};
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i == available) return {Step::CutOff, i, 0};
        const unsigned char low = i == 1 ? lead.second_low : 0x80;
        const unsigned char high = i == 1 ? lead.second_high : 0xBF;
        if (at[i] < low || at[i] > high) return {Step::Invalid, i, replacement_character};
    }
    char32_t code_point = at[0] & (0x7Fu >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) code_point = (code_point << 6) | (at[i] & 0x3Fu);
    return {Step::Character, lead.length, code_point};
}

// Converts the characters that begin before `stop`, up to one that the end of the `size` bytes
// cuts off. Returns where it stopped.
std::size_t convert_characters(const unsigned char* bytes, std::size_t size, std::size_t stop, std::u16string& out) {
    std::size_t at = 0;
    while (at < stop) {
        const Step step = next_step(bytes + at, size - at);
        if (step.kind == Step::CutOff) break;
        append_utf16(step.code_point, out);
        at += step.length;
    }
    return at;
}

}  // namespace

void append_utf8(std::u16string_view units, std::string& out) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code_point = units[i];
        if (is_high_surrogate(units[i]) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (is_high_surrogate(units[i]) || is_low_surrogate(units[i])) {
            code_point = replacement_character;
        }
        append_code_point(code_point, out);
    }
}

void DisplayEncoder::convert(std::string_view bytes, std::u16string& out) {
    const auto* input = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();

    // A character held back from the last piece is completed from the head of this one. No
    // character is longer than four bytes, so three bytes of the new piece always decide it.
    if (pending_size_ != 0) {
        unsigned char joined[7];
        const std::size_t taken = std::min<std::size_t>(size, 3);
        std::memcpy(joined, pending_, pending_size_);
        std::memcpy(joined + pending_size_, input, taken);
        const std::size_t joined_size = pending_size_ + taken;
        const std::size_t done = convert_characters(joined, joined_size, pending_size_, out);
        if (done < pending_size_) {
            // Still cut off: this whole piece was too short to finish it.
            hold(joined + done, joined_size - done);
            return;
        }
        input += done - pending_size_;
        size -= done - pending_size_;
    }
    const std::size_t done = convert_characters(input, size, size, out);
    hold(input + done, size - done);
}

void DisplayEncoder::hold(const unsigned char* bytes, std::size_t size) {
    std::memmove(pending_, bytes, size);
    pending_size_ = size;
}

void DisplayEncoder::finish(std::u16string& out) {
    if (pending_size_ != 0) append_utf16(replacement_character, out);
    pending_size_ = 0;
}

ConsoleLine decode_console_line(std::u16string_view line) {
    ConsoleLine result;
    bool ended_by_enter = false;
    if (line.ends_with(u"\r\n")) {
        line.remove_suffix(2);
        ended_by_enter = true;
    } else if (line.ends_with(u'\n')) {
        line.remove_suffix(1);
        ended_by_enter = true;
    }
    if (line.size() == 1 && line[0] == ctrl_z) {
        result.end_of_input = true;
        return result;
    }
    append_utf8(line, result.text);
    if (ended_by_enter) result.text.push_back('\n');
    return result;
}

}  // namespace zep
