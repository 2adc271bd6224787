// The code-point shift on any bytes, any shift and either direction.
//
// Input: one flag byte (bit 0 Decrypt instead of Encrypt, bit 1 the ignored direction Backward,
// bit 2 treat the rest as code points for encode_utf8, bits 3 and 5 the number of the shift level
// among those that this processor runs (0 the plain one), bit 4 also share the text between two
// cores), a shift, then the text.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"
#include "fuzz_support.hpp"
#include "model/code_point_shift.hpp"
#include "model/utf8.hpp"
#include "shift/level.hpp"
#include "support/code_point_lists.hpp"
#include "texts/fixed_texts.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;
using zep::OperationResult;
namespace messages = zep::messages;

// The three passes one after the other, each over the whole text: decode everything, move
// every code point in 64-bit arithmetic, encode everything.
OperationResult composed_shift(std::string_view text, std::int64_t delta) {
    std::vector<std::uint32_t> code_points;
    OperationResult decoded = zep::decode_utf8(text, code_points);
    if (!decoded.success) return decoded;
    std::vector<std::uint32_t> moved;
    moved.reserve(code_points.size());
    for (const std::uint32_t code_point : code_points) {
        const std::int64_t next = static_cast<std::int64_t>(code_point) + delta;
        if (!zep::is_valid_shifted_code_point(next)) {
            return {false, {}, std::string(messages::code_point_out_of_range)};
        }
        moved.push_back(static_cast<std::uint32_t>(next));
    }
    return zep::encode_utf8(moved);
}

void compare_with_composition(OperationMode mode, std::int32_t shift, Direction direction, std::string_view text,
                              bool shared) {
    const std::int64_t delta = mode == OperationMode::Encrypt ? shift : -static_cast<std::int64_t>(shift);
    const OperationResult actual = zep::execute_operation(mode, shift, direction, text);
    const OperationResult expected = composed_shift(text, delta);
    FUZZ_CHECK(actual.success == expected.success);
    FUZZ_CHECK(actual.output == expected.output);
    FUZZ_CHECK(actual.error == expected.error);

    const zep::Verdict verdict = zep::check_operation(mode, shift, direction, text);
    FUZZ_CHECK(verdict.error == actual.error);
    if (shared) fuzz::compare_shared(mode, shift, direction, text, verdict, actual.output);
    if (!actual.success) {
        FUZZ_CHECK(actual.output.empty());
        // The move never hands encode_utf8 an invalid value, so only two of the three messages occur.
        FUZZ_CHECK(actual.error == messages::invalid_utf8 || actual.error == messages::code_point_out_of_range);
        return;
    }
    FUZZ_CHECK(actual.error.empty());
    FUZZ_CHECK(verdict.output_size == actual.output.size());

    fuzz::ExactSink sink;
    zep::emit_operation(mode, shift, direction, text, sink);
    FUZZ_CHECK(sink.take() == actual.output);

    const OperationMode inverse = mode == OperationMode::Encrypt ? OperationMode::Decrypt : OperationMode::Encrypt;
    const OperationResult back = zep::execute_operation(inverse, shift, direction, actual.output);
    FUZZ_CHECK(back.success);
    FUZZ_CHECK(back.output == text);
    if (shift == 0) FUZZ_CHECK(actual.output == text);
}

// encode_utf8 on arbitrary 32-bit values: all or nothing, and what it writes decodes back.
void check_encode(std::string_view bytes) {
    std::vector<std::uint32_t> code_points(bytes.size() / 4);
    if (!code_points.empty()) std::memcpy(code_points.data(), bytes.data(), code_points.size() * 4);
    bool all_valid = true;
    for (std::uint32_t& value : code_points) {
        // Mostly in or near the code space, so that valid lists are common.
        if (value & 0x80000000u) value &= 0x1FFFFF;
        all_valid = all_valid && zep::is_valid_shifted_code_point(value);
    }
    const OperationResult encoded = zep::encode_utf8(code_points);
    FUZZ_CHECK(encoded.success == all_valid);
    if (!encoded.success) {
        FUZZ_CHECK(encoded.output.empty());
        FUZZ_CHECK(encoded.error == messages::unencodable_code_point);
        return;
    }
    std::vector<std::uint32_t> decoded;
    FUZZ_CHECK(zep::decode_utf8(encoded.output, decoded).success);
    FUZZ_CHECK(decoded == code_points);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.byte();
    if (flags & 4) {
        check_encode(input.rest());
        return 0;
    }
    fuzz::choose_shift_level((flags >> 3 & 1) | (flags >> 4 & 2));
    const OperationMode mode = flags & 1 ? OperationMode::Decrypt : OperationMode::Encrypt;
    const Direction direction = flags & 2 ? Direction::Backward : Direction::Forward;
    const std::int32_t shift = input.shift();
    compare_with_composition(mode, shift, direction, input.rest(), (flags & 16) != 0);
    return 0;
}
