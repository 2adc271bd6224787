#pragma once
// White space as the classic locale classifies it: space, tab, line feed, vertical tab, form feed
// and carriage return. It separates legacy tokens, and a number may be preceded by it.

namespace zep {

[[nodiscard]] constexpr bool is_white_space(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace zep
