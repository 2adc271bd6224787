#pragma once
// Reproducible sample texts for the micro-benchmarks: well-formed UTF-8 whose every character can
// be moved by a small shift in either direction without leaving the valid range, and raw bytes
// that a small legacy shift keeps within one byte.

#include <cstddef>
#include <string>

namespace zep::bench {

// The largest shift that every sample text below can take in either direction.
inline constexpr int safe_shift = 7;

// ASCII from the blank up, low enough that the text stays ASCII when moved up by `safe_shift`.
[[nodiscard]] std::string ascii_text(std::size_t size);

// Every printable ASCII character, braces and tilde included: moved up, some of them leave ASCII.
[[nodiscard]] std::string printable_ascii_text(std::size_t size);

// Characters of the CJK Unified Ideographs block, three bytes each.
[[nodiscard]] std::string cjk_text(std::size_t size);

// Chinese prose as it is written: CJK ideographs in sentences of a few to a few dozen, closed by
// full-width punctuation (U+FF0C and its neighbours, three bytes each) or the ideographic full
// stop, now and then a number in ASCII digits.
[[nodiscard]] std::string chinese_prose_text(std::size_t size);

// Characters of one, two, three and four bytes, each length equally likely, in random order.
[[nodiscard]] std::string mixed_text(std::size_t size);

// Random bytes below 0xF8, line feeds included: any legacy shift up to 7 stays within one byte.
[[nodiscard]] std::string legacy_bytes(std::size_t size);

}  // namespace zep::bench
