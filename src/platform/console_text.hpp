#pragma once
// Text as a console window holds it (UTF-16) against the UTF-8 bytes the program works with. Used
// only where a stream is an interactive console; redirected streams carry bytes unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace zep {

// Appends the UTF-8 form of UTF-16 text. An unpaired surrogate becomes U+FFFD.
void append_utf8(std::u16string_view units, std::string& out);

// Turns UTF-8 bytes, handed over in pieces, into UTF-16 for display. A character cut off at the end
// of one piece is held back until the rest of it arrives. Bytes that are no UTF-8 show as U+FFFD,
// one for each maximal part of a sequence that could have begun a character.
class DisplayEncoder {
public:
    void convert(std::string_view bytes, std::u16string& out);

    // Ends the text: a character still cut off shows as U+FFFD.
    void finish(std::u16string& out);

private:
    void hold(const unsigned char* bytes, std::size_t size);

    unsigned char pending_[4] = {};
    std::size_t pending_size_ = 0;
};

// One line read from a console, in UTF-8.
struct ConsoleLine {
    bool end_of_input = false;  // the user typed Ctrl-Z alone on the line
    std::string text;           // the line, ending in "\n" if the user ended it with Enter
};

// Decodes one line as the console delivers it: UTF-16, ending in the CR LF of the Enter key unless
// the input ended first. The CR LF becomes a single "\n".
[[nodiscard]] ConsoleLine decode_console_line(std::u16string_view line);

}  // namespace zep
