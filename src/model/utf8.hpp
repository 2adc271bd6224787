#pragma once
// One UTF-8 character at a time: the steps that the code-point shift is built from.

#include <cstddef>
#include <cstdint>

namespace zep {

// A Unicode scalar value: 0 to 0x10FFFF outside the surrogate block 0xD800 to 0xDFFF.
[[nodiscard]] constexpr bool is_valid_shifted_code_point(std::int64_t value) {
    return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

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

// decode_sequence for a character with at least four bytes readable from `at`. It decides the
// same way without branching on the character's length, which text of mixed scripts makes
// unpredictable.
[[nodiscard]] inline std::size_t decode_padded_sequence(const unsigned char* at, std::uint32_t& code_point) {
    struct Form {
        std::uint32_t mask;     // the bits that mark the form: lead bits and continuation bits
        std::uint32_t pattern;  // what they must be
        std::uint32_t least;    // the smallest value that needs this length
        std::uint32_t value_mask;
        unsigned value_shift;
    };
    static constexpr Form forms[5] = {
        {0, 1, 0, 0, 0},  // no lead byte: the pattern never matches
        {0x80000000, 0x00000000, 0, 0x7F, 18},
        {0xE0C00000, 0xC0800000, 0x80, 0x7FF, 12},
        {0xF0C0C000, 0xE0808000, 0x800, 0xFFFF, 6},
        {0xF8C0C0C0, 0xF0808080, 0x10000, 0x1FFFFF, 0},
    };
    static constexpr auto lengths = [] {
        struct Table {
            unsigned char of[256];
        } table{};
        for (unsigned lead = 0; lead < 256; ++lead) {
            table.of[lead] = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
        }
        return table;
    }();
    const std::uint32_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
    const std::size_t length = lengths.of[b0];
    const Form& form = forms[length];
    const std::uint32_t word = b0 << 24 | b1 << 16 | b2 << 8 | b3;
    const std::uint32_t bits = (b0 & 0x7F) << 18 | (b1 & 0x3F) << 12 | (b2 & 0x3F) << 6 | (b3 & 0x3F);
    const std::uint32_t value = bits >> form.value_shift & form.value_mask;
    const bool well_formed =
        ((word & form.mask) == form.pattern) & (value >= form.least) & (value <= 0x10FFFF) & (value - 0xD800 >= 0x800);
    code_point = value;
    return well_formed ? length : 0;
}

// Decodes a character from text that has at least four bytes left at `at`: the three-byte forms
// of CJK text by the short way, whose branch is then well predicted, every other form without a
// branch on its length.
[[nodiscard]] inline std::size_t decode_sequence_at(const unsigned char* at, std::uint32_t& code_point) {
    if ((at[0] & 0xF0) == 0xE0) return decode_sequence(at, 3, code_point);
    return decode_padded_sequence(at, code_point);
}

// The length of the shortest UTF-8 form of a scalar value.
[[nodiscard]] constexpr std::size_t encoded_length(std::uint32_t code_point) {
    return 1 + std::size_t{code_point >= 0x80} + std::size_t{code_point >= 0x800} + std::size_t{code_point >= 0x10000};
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

// encode_code_point without branching on the length: always writes four bytes, of which those
// past the character's length are scratch for the next one.
inline char* encode_padded_code_point(std::uint32_t code_point, char* out) {
    if (code_point - 0x800 < 0xF800) return encode_code_point(code_point, out);  // the three-byte forms
    static constexpr unsigned char lead_bits[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    static constexpr unsigned char lead_shift[5] = {0, 0, 6, 12, 18};
    static constexpr unsigned char second_shift[5] = {0, 0, 0, 6, 12};
    static constexpr unsigned char third_shift[5] = {0, 0, 0, 0, 6};
    const std::size_t length = encoded_length(code_point);
    out[0] = static_cast<char>(lead_bits[length] | code_point >> lead_shift[length]);
    out[1] = static_cast<char>(0x80 | (code_point >> second_shift[length] & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point >> third_shift[length] & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return out + length;
}

}  // namespace zep
