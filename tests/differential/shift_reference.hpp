/*
 * Turns a text into a list of code points, moves each one and encodes it again, giving the outcome
 * as an OperationResult so that callers can compare success, error and output directly. The whole
 * text is decoded before the first move, so a malformed sequence anywhere is reported ahead of a
 * code point moved out of range. A failure carries its message and no partial output.
 */
#pragma once
// The code-point shift read straight from its rules, with nothing shared with the program's code:
// decoding by the table of well-formed sequences of RFC 3629, section 4, then moving and encoding
// one code point at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"
#include "model/code_point_shift.hpp"
#include "texts/fixed_texts.hpp"

namespace zep::reference {

inline std::optional<std::vector<std::uint32_t>> decode(std::string_view text) {
    struct Form {
        unsigned char lead_low, lead_high, second_low, second_high;
        std::size_t length;
    };
    // The second-byte ranges do the work of separate checks: E0 from A0 and F0 from 90 shut out
    // overlong forms, ED up to 9F shuts out surrogates, and F4 up to 8F stops at U+10FFFF. Leads
    // 80 to C1 and F5 to FF match no row.
    static constexpr Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const Form* form = nullptr;
        for (const Form& f : forms) {
            if (lead >= f.lead_low && lead <= f.lead_high) form = &f;
        }
        // Must come before the loop below, which reads text[i + k] without a bound of its own.
        if (form == nullptr || i + form->length > text.size()) return std::nullopt;
        // For three bytes the mask is 0xFF >> 4 = 0x0F, so E2 82 AC gives 2, then 0x82, then
        // 0x20AC.
        std::uint32_t value = form->length == 1 ? lead : lead & (0xFFu >> (form->length + 1));
        for (std::size_t k = 1; k < form->length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            const bool second = k == 1;
            if (second ? (byte < form->second_low || byte > form->second_high) : (byte < 0x80 || byte > 0xBF)) {
                return std::nullopt;
            }
            value = value << 6 | (byte & 0x3Fu);
        }
        out.push_back(value);
        i += form->length;
    }
    return out;
}

// Does not test for surrogates or values above 0x10FFFF, so the caller has to rule them out first.
inline std::string encode(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

inline OperationResult shift(std::string_view text, std::int32_t shift, Direction direction) {
    const auto code_points = decode(text);
    if (!code_points) return {false, {}, std::string(messages::invalid_utf8)};
    // Widened before the negation, since the lowest 32-bit shift has no positive counterpart in 32
    // bits.
    const std::int64_t delta = direction == Direction::Forward ? std::int64_t{shift} : -std::int64_t{shift};
    std::string out;
    for (const std::uint32_t cp : *code_points) {
        const std::int64_t next = cp + delta;
        if (next < 0 || next > 0x10FFFF || (next >= 0xD800 && next <= 0xDFFF)) {
            return {false, {}, std::string(messages::code_point_out_of_range)};
        }
        out += encode(static_cast<std::uint32_t>(next));
    }
    return {true, out, {}};
}

}  // namespace zep::reference
