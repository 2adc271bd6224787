// The AVX-512 level of the code-point shift, built on SIMDe (tests/emulated/) so that they run on
// any x86-64 processor, on any bytes and any shift: their check must give what the plain one gives,
// their emit of checked text the same bytes, and their emit of any other bytes must stay within
// its reservation.
//
// Input: one flag byte (bit 0: move down), a shift, then the text.

#include <cstdint>
#include <string>
#include <string_view>

#include "avx512_emulated.hpp"
#include "cipher/operations.hpp"
#include "fuzz_support.hpp"
#include "model/code_point_shift.hpp"
#include "shift/levels.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const auto direction = (input.byte() & 1) != 0 ? zep::Direction::Backward : zep::Direction::Forward;
    const std::int64_t delta = zep::shift_delta(input.shift(), direction);
    const std::string_view text = input.rest();
    // The program hands the vector levels no shorter text.
    if (text.size() < zep::shortest_for_vectors) return 0;

    const zep::Verdict expected = zep::scalar::check_shift(text, delta);
    const zep::Verdict actual = zep::avx512_emulated::check_shift(text, delta);
    FUZZ_CHECK(actual.error == expected.error);

    fuzz::ExactSink sink;
    zep::avx512_emulated::emit_shift(text, delta, sink);
    const std::string output = sink.take();
    if (expected.ok()) {
        FUZZ_CHECK(actual.output_size == expected.output_size);
        fuzz::ExactSink plain;
        zep::scalar::emit_shift(text, delta, plain);
        FUZZ_CHECK(output == plain.take());
    } else {
        // A character grows to at most four bytes.
        FUZZ_CHECK(output.size() <= 4 * text.size());
    }
    return 0;
}
