// The AVX-512 level of the code-point shift against the plain rules, on the cases that the
// levels of this processor run, built on SIMDe's portable intrinsics: so they are proven on every
// x86-64 machine, with or without those instructions.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "avx512_emulated.hpp"
#include "cipher/operations.hpp"
#include "shift/levels.hpp"
#include "shift_cases.hpp"
#include "shift_reference.hpp"

namespace zep {
namespace {

OperationResult run_emulated(std::string_view text, std::int64_t delta) {
    return cases::check_then_emit([&] { return avx512_emulated::check_shift(text, delta); },
                                  [&](ByteSink& sink) { avx512_emulated::emit_shift(text, delta, sink); });
}

// Both directions of one shift against the rules; the first difference stops the test, and the
// cases after it are skipped.
void until_a_failure(const std::string& text, std::int32_t shift) {
    if (::testing::Test::HasFatalFailure() || text.size() < shortest_for_vectors) return;
    for (const Direction direction : {Direction::Forward, Direction::Backward}) {
        const OperationResult expected = reference::shift(text, shift, direction);
        const OperationResult actual = run_emulated(text, shift_delta(shift, direction));
        ASSERT_EQ(actual.error, expected.error) << ::testing::PrintToString(text) << " shift " << shift;
        ASSERT_EQ(actual.success, expected.success) << ::testing::PrintToString(text) << " shift " << shift;
        ASSERT_EQ(actual.output, expected.output) << ::testing::PrintToString(text) << " shift " << shift;
    }
}

TEST(EmulatedAvx512, RandomTextsMatchThePlainRules) {
    cases::for_each_random_case(until_a_failure);
}

TEST(EmulatedAvx512, EveryShortCharacterAroundTheBlockEdges) {
    cases::for_each_block_edge_case(until_a_failure);
}

TEST(EmulatedAvx512, FourByteCharactersAroundTheBlockEdges) {
    cases::for_each_four_byte_edge_case(until_a_failure);
}

TEST(EmulatedAvx512, LoneCharactersWhoseLengthOnlyTheSizeOfTheShiftChanges) {
    cases::for_each_lone_resized_case(until_a_failure);
}

TEST(EmulatedAvx512, CharactersAtEveryShiftBound) {
    cases::for_each_bound_case(until_a_failure);
}

TEST(EmulatedAvx512, TwoByteCharactersThatBecomeAsciiAtBlockAndChunkEdges) {
    cases::for_each_narrowing_case(until_a_failure);
}

TEST(EmulatedAvx512, AsciiWithEveryShareOfWidenedBlocks) {
    cases::for_each_mixed_ascii_case(until_a_failure);
}

TEST(EmulatedAvx512, DamagedTextsFailAsInvalidUtf8) {
    cases::for_each_damaged_case(until_a_failure);
}

TEST(EmulatedAvx512, CharactersCutShortBeforeLongAscii) {
    cases::for_each_cut_before_ascii_case(until_a_failure);
}

TEST(EmulatedAvx512, UncheckedBytesAreEmittedWithinTheirRoom) {
    cases::for_each_unchecked_case([](const std::string& text, std::int32_t shift) {
        for (const Direction direction : {Direction::Forward, Direction::Backward}) {
            if (::testing::Test::HasFatalFailure()) return;
            const std::string fault = cases::emit_unchecked(
                text, [&](ByteSink& sink) { avx512_emulated::emit_shift(text, shift_delta(shift, direction), sink); });
            ASSERT_EQ(fault, "") << ::testing::PrintToString(text) << " shift " << shift;
        }
    });
}

}  // namespace
}  // namespace zep
