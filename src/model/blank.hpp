#pragma once
// Blank bytes, in one place. The classic locale's white space (space, tab, line feed, vertical tab,
// form feed and carriage return) separates legacy tokens and may stand before a number; what names
// something (a command, a shift, a direction) is trimmed of the four of them that a line can bring
// (space, tab, carriage return and line feed).

namespace zep {

[[nodiscard]] constexpr bool is_blank(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

[[nodiscard]] constexpr bool is_trimmed_blank(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

}  // namespace zep
