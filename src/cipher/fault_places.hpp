#pragma once
// Where in a failing text its first fault lies, for each codec: the offset of the first byte of the
// character, byte or token that gives the failure, or text.size() where no place gives it. Scanned
// one step at a time, as only a failing text is ever scanned.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zep {

[[nodiscard]] std::size_t locate_shift_fault(std::string_view text, std::int64_t delta, std::string_view error);
[[nodiscard]] std::size_t locate_encode_fault(std::string_view text, std::int64_t delta, std::string_view error);
[[nodiscard]] std::size_t locate_decode_fault(std::string_view text, std::int64_t delta, std::string_view error);

}  // namespace zep
