#pragma once
// One UTF-8 character at a time: the steps that the code-point shift is built from.

#include <cstddef>
#include <cstdint>

#include "cipher/code_point_shift.hpp"

namespace zep {

// Decodes the character that starts at `at` (with `available` bytes left, at least 1) into
// `code_point`. Returns its length in bytes, or 0 when the bytes are no well-formed UTF-8: a bad
// lead byte, a sequence cut off by the end, a bad continuation byte, an overlong form, a
// surrogate or a value above 0x10FFFF.
[[nodiscard]] inline std::size_t decode_sequence(const unsigned char* at, std::size_t available,
                                                 std::uint32_t& code_point) {
    const unsigned lead = at[0];
    std::size_t length;
    std::uint32_t value;
    std::uint32_t least;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (length > available) return 0;
    for (std::size_t offset = 1; offset < length; ++offset) {
        const unsigned continuation = at[offset];
        if ((continuation & 0xC0) != 0x80) return 0;
        value = (value << 6) | (continuation & 0x3F);
    }
    if (value < least || !is_valid_shifted_code_point(value)) return 0;
    code_point = value;
    return length;
}

// The length of the shortest UTF-8 form of a scalar value.
[[nodiscard]] constexpr std::size_t encoded_length(std::uint32_t code_point) {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Writes the shortest UTF-8 form of a scalar value at `out`; returns the end of what it wrote.
inline char* encode_code_point(std::uint32_t code_point, char* out) {
    if (code_point < 0x80) {
        *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code_point >> 6));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code_point >> 12));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code_point >> 18));
        *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

}  // namespace zep
