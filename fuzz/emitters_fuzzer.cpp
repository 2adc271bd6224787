// Every emitter on bytes that no check has passed. The front ends only ever emit what was checked;
// this target holds the emitters to the second promise, that any bytes at all give some output
// within the bounds of the reservation and the input's length, never a write out of bounds or an
// endless loop. A wrong result is allowed here, so nothing is compared but sizes.
//
// Input: one byte choosing the operation (its low two bits) and the shift level (bits 2 and 3, a
// number as in the code-point shift target), a shift, the bytes to emit.

#include <cstdint>
#include <string>

#include "cipher/operations.hpp"
#include "fuzz_support.hpp"
#include "shift/level.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const auto mode = static_cast<zep::OperationMode>(choice & 3);
    fuzz::choose_shift_level(choice >> 2 & 3);
    const std::int32_t shift = input.shift();
    const auto direction = (input.byte() & 1) != 0 ? zep::Direction::Backward : zep::Direction::Forward;
    const std::string_view text = input.rest();

    fuzz::ExactSink sink;
    zep::emit_operation(mode, shift, direction, text, sink);
    const std::string output = sink.take();

    // A character grows to at most four bytes; a byte to at most eight digits and a space; a
    // token of at least one byte gives one byte.
    switch (mode) {
        case zep::OperationMode::Encrypt:
        case zep::OperationMode::Decrypt: FUZZ_CHECK(output.size() <= 4 * text.size()); break;
        case zep::OperationMode::LegacyEncrypt: FUZZ_CHECK(output.size() <= 9 * text.size()); break;
        case zep::OperationMode::LegacyDecrypt: FUZZ_CHECK(output.size() <= text.size()); break;
    }
    return 0;
}
