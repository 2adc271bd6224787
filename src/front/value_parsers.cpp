/*
 * Turns words typed by a user or given as arguments into modes, directions and shifts. Each parser
 * returns nothing for a text it does not accept in full, and leaves the wording of the error to
 * its caller.
 */
#include "front/value_parsers.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "model/blank.hpp"

namespace zep {
namespace {

constexpr bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

// Matched byte for byte, so "Encrypt" is refused.
constexpr std::array<std::pair<std::string_view, OperationMode>, 8> mode_words{{
    {"加密", OperationMode::Encrypt},
    {"encrypt", OperationMode::Encrypt},
    {"解密", OperationMode::Decrypt},
    {"decrypt", OperationMode::Decrypt},
    {"兼容加密", OperationMode::LegacyEncrypt},
    {"legacy-encrypt", OperationMode::LegacyEncrypt},
    {"兼容解密", OperationMode::LegacyDecrypt},
    {"legacy-decrypt", OperationMode::LegacyDecrypt},
}};

}  // namespace

std::string_view trim(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && is_trimmed_blank(static_cast<unsigned char>(text[first]))) ++first;
    // Stopping at first keeps the length from going below zero: a text of blanks alone gives an
    // empty view.
    std::size_t last = text.size();
    while (last > first && is_trimmed_blank(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::optional<std::int32_t> parse_int_strict(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    std::size_t at = 0;
    // A decimal conversion skips white space before the number.
    while (at < text.size() && is_blank(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    // Takes one sign at most: in "+-5" the minus is left where a digit must stand, and the text is
    // refused.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t digits_start = at;
    // The magnitude is capped just past the 32-bit range, so no run of digits can overflow it.
    constexpr std::int64_t cap = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        // Capping at every step keeps the product below 2^36: "99999999999" stops at 4294967296,
        // which the range test then refuses.
        magnitude = std::min(cap, magnitude * 10 + (text[at] - '0'));
    }
    if (at == digits_start) return std::nullopt;
    // A NUL byte ends the number as the end of the text would, provided nothing follows it.
    const bool ends_here = at == text.size() || (text[at] == '\0' && at + 1 == text.size());
    if (!ends_here) return std::nullopt;
    // Negated in 64 bits, so "-2147483648" is accepted while "2147483648" is refused.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<Direction> parse_direction(std::string_view text) {
    text = trim(text);
    if (text == "+") return Direction::Forward;
    if (text == "-") return Direction::Backward;
    return std::nullopt;
}

// Does not trim, unlike the other two parsers; run_menu trims beforehand, while the command line
// passes its argument as given, so " encrypt" is refused there.
std::optional<OperationMode> parse_mode(std::string_view text) {
    for (const auto& [word, mode] : mode_words) {
        if (text == word) return mode;
    }
    return std::nullopt;
}

}  // namespace zep
