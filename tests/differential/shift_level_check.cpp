// Every shift level that this processor runs against the plain rules, on the block-edge, bound,
// mixed ASCII and damaged cases, and its emitter on unchecked bytes, which must stay within its room.
// Prints one line per level and exits with 1 at the first difference or fault.

#include <cstdint>
#include <cstdio>
#include <string>

#include "cipher/operations.hpp"
#include "shift/level.hpp"
#include "shift_cases.hpp"
#include "shift_reference.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;
using zep::OperationResult;

struct Tally {
    std::size_t cases = 0;
    bool failed = false;
};

void compare(Tally& tally, const std::string& text, std::int32_t shift) {
    if (tally.failed) return;
    ++tally.cases;
    for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt}) {
        const Direction direction = mode == OperationMode::Encrypt ? Direction::Forward : Direction::Backward;
        const OperationResult expected = zep::reference::shift(text, shift, direction);
        const OperationResult actual = zep::cases::run_shift(mode, shift, text);
        if (actual.success == expected.success && actual.output == expected.output && actual.error == expected.error) {
            continue;
        }
        tally.failed = true;
        std::printf("  differs: %s by %d, %zu bytes:", mode == OperationMode::Encrypt ? "encrypt" : "decrypt", shift,
                    text.size());
        for (const char byte : text) std::printf(" %02X", static_cast<unsigned char>(byte));
        std::printf("\n");
        return;
    }
}

// Bytes that no check passed, emitted as they are: the emitter must stay within its room.
void stay_within(Tally& tally, const std::string& text, std::int32_t shift) {
    if (tally.failed) return;
    ++tally.cases;
    for (const Direction direction : {Direction::Forward, Direction::Backward}) {
        const std::string fault = zep::cases::emit_unchecked(text, [&](zep::ByteSink& sink) {
            zep::emit_operation(OperationMode::Encrypt, shift, direction, text, sink);
        });
        if (fault.empty()) continue;
        tally.failed = true;
        std::printf("  %s: unchecked bytes moved by %lld, %zu bytes:", fault.c_str(),
                    static_cast<long long>(zep::shift_delta(shift, direction)), text.size());
        for (const char byte : text) std::printf(" %02X", static_cast<unsigned char>(byte));
        std::printf("\n");
        return;
    }
}

}  // namespace

int main() {
    bool all_agree = true;
    for (const zep::ShiftLevel level : zep::available_shift_levels()) {
        zep::force_shift_level(level);
        Tally tally;
        const auto visit = [&tally](const std::string& text, std::int32_t shift) { compare(tally, text, shift); };
        zep::cases::for_each_block_edge_case(visit);
        zep::cases::for_each_four_byte_edge_case(visit);
        zep::cases::for_each_lone_resized_case(visit);
        zep::cases::for_each_bound_case(visit);
        zep::cases::for_each_mixed_ascii_case(visit);
        zep::cases::for_each_damaged_case(visit);
        zep::cases::for_each_cut_before_ascii_case(visit);
        zep::cases::for_each_unchecked_case(
            [&tally](const std::string& text, std::int32_t shift) { stay_within(tally, text, shift); });
        const std::string name(zep::shift_level_name(level));
        std::printf("%s: %s after %zu cases\n", name.c_str(), tally.failed ? "DIFFERS" : "agrees", tally.cases);
        all_agree = all_agree && !tally.failed;
    }
    return all_agree ? 0 : 1;
}
