#pragma once
// The interchangeable levels behind check_shift and emit_shift: the plain one, which
// runs everywhere, and the vector ones, which the processor chooses at start-up (level.hpp).
// Each takes the same arguments and keeps the same promises as the function it stands for.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/operation.hpp"
#include "model/utf8.hpp"

namespace zep {

namespace scalar {
[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);
}  // namespace scalar

// Moves the characters that start at `at`, one by one, until `stop` is reached or passed (by at
// most three bytes, the rest of the last character), and writes them at `out`, moving it on.
// Each character may write four bytes, of which those past its length are scratch. Bytes that are
// no character move on one at a time; the result is then wrong, but stays within four bytes per
// byte. Returns where it stopped.
inline const unsigned char* emit_characters(const unsigned char* at, const unsigned char* stop,
                                            const unsigned char* end, std::int64_t delta, char*& out) {
    while (at < stop) {
        std::uint32_t code_point = 0;
        const auto available = static_cast<std::size_t>(end - at);
        std::size_t length =
            available >= 4 ? decode_sequence_at(at, code_point) : decode_sequence(at, available, code_point);
        // Bytes that no check passed still move forward one at a time, each written as some
        // character of at most four bytes: a wrong result, but within the reservation.
        if (length == 0) length = 1, code_point = *at;
        at += length;
        out = encode_padded_code_point(static_cast<std::uint32_t>(code_point + delta), out);
    }
    return at;
}

// check_shift and emit_shift give shorter texts to the plain code: below this length the vector
// levels' set-up costs more than they save.
inline constexpr std::size_t shortest_for_vectors = 128;

#if ZEP_SHIFT_AVX2
namespace avx2 {
[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);
}  // namespace avx2
#endif

#if ZEP_SHIFT_AVX512
namespace avx512 {
[[nodiscard]] Verdict check_shift(std::string_view text, std::int64_t delta);
void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink);
}  // namespace avx512
#endif

}  // namespace zep
