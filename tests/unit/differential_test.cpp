// The fast paths of the operations against a plain, independent reading of the rules, on random
// and edge-case inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/code_point_shift.hpp"
#include "model/legacy_codec.hpp"
#include "random_texts.hpp"
#include "shift/level.hpp"
#include "shift_cases.hpp"
#include "shift_reference.hpp"
#include "support/token_lists.hpp"
#include "token_texts.hpp"

namespace zep {
namespace {

// Runs every shift of a test at one level, and the level that the processor chose
// again afterwards.
class ShiftLevels : public ::testing::TestWithParam<ShiftLevel> {
protected:
    // GTEST_SKIP returns from here, so a level the processor lacks is never forced, and GoogleTest
    // then leaves out the test body. The list of available levels has to be consulted before
    // force_shift_level.
    void SetUp() override {
        const std::vector<ShiftLevel> levels = available_shift_levels();
        if (std::find(levels.begin(), levels.end(), GetParam()) == levels.end()) {
            GTEST_SKIP() << "this processor does not run " << shift_level_name(GetParam());
        }
        force_shift_level(GetParam());
    }
    // Runs after a skipped or failed test as well, so a forced level cannot leak into the tests
    // that follow in the same process.
    void TearDown() override { force_shift_level(chosen_); }

    // Both directions of one shift against the rules; stops the test at the first difference.
    static void expect_as_the_rules(const std::string& text, std::int32_t shift) {
        // run_shift takes only the mode, while the reference takes a direction, so each mode is
        // paired with the direction it stands for: encrypting moves forward, decrypting moves
        // back.
        for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt}) {
            const Direction direction = mode == OperationMode::Encrypt ? Direction::Forward : Direction::Backward;
            const OperationResult expected = reference::shift(text, shift, direction);
            const OperationResult actual = cases::run_shift(mode, shift, text);
            // The message is compared before the success flag, so a mismatch reports which error
            // came instead of a bare true or false.
            ASSERT_EQ(actual.error, expected.error) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.success, expected.success) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.output, expected.output) << ::testing::PrintToString(text) << " shift " << shift;
        }
    }

    // For the case generators: the first difference is reported, the cases after it are skipped.
    static void until_a_failure(const std::string& text, std::int32_t shift) {
        // A failed ASSERT leaves only expect_as_the_rules, and the generator goes on calling. This
        // check makes the remaining calls do nothing, so a single difference is not buried under
        // thousands more.
        if (!HasFatalFailure()) expect_as_the_rules(text, shift);
    }

private:
    // Read while the fixture is constructed, which GoogleTest does anew for each test and before
    // SetUp. Reading it any later would store the forced level and lose the one to restore.
    ShiftLevel chosen_ = shift_level();
};

TEST_P(ShiftLevels, RandomTextsMatchThePlainRules) {
    cases::for_each_random_case(until_a_failure);
}

TEST_P(ShiftLevels, EveryShortCharacterAroundTheBlockEdges) {
    cases::for_each_block_edge_case(until_a_failure);
}

TEST_P(ShiftLevels, FourByteCharactersAroundTheBlockEdges) {
    cases::for_each_four_byte_edge_case(until_a_failure);
}

TEST_P(ShiftLevels, LoneCharactersWhoseLengthOnlyTheSizeOfTheShiftChanges) {
    cases::for_each_lone_resized_case(until_a_failure);
}

TEST_P(ShiftLevels, CharactersAtEveryShiftBound) {
    cases::for_each_bound_case(until_a_failure);
}

TEST_P(ShiftLevels, TwoByteCharactersThatBecomeAsciiAtBlockAndChunkEdges) {
    cases::for_each_narrowing_case(until_a_failure);
}

TEST_P(ShiftLevels, AsciiWithEveryShareOfWidenedBlocks) {
    cases::for_each_mixed_ascii_case(until_a_failure);
}

// The expected message is not written here: it comes from reference::shift, as with the other
// generated cases.
TEST_P(ShiftLevels, DamagedTextsFailAsInvalidUtf8) {
    cases::for_each_damaged_case(until_a_failure);
}

TEST_P(ShiftLevels, CharactersCutShortBeforeLongAscii) {
    cases::for_each_cut_before_ascii_case(until_a_failure);
}

TEST_P(ShiftLevels, UncheckedBytesAreEmittedWithinTheirRoom) {
    // The text goes to emit_operation directly and no output is compared; an empty fault string is
    // the pass mark. The mode stays Encrypt in both rounds, and only the direction changes.
    cases::for_each_unchecked_case([](const std::string& text, std::int32_t shift) {
        for (const Direction direction : {Direction::Forward, Direction::Backward}) {
            // ASSERT_EQ below returns from this lambda alone, so later calls must look for an
            // earlier failure themselves.
            if (HasFatalFailure()) return;
            const std::string fault = cases::emit_unchecked(
                text, [&](ByteSink& sink) { emit_operation(OperationMode::Encrypt, shift, direction, text, sink); });
            ASSERT_EQ(fault, "") << ::testing::PrintToString(text) << " shift " << shift;
        }
    });
}

// All three levels are listed on every machine, and SetUp skips those that cannot run. The level's
// name becomes part of the test name, so it has to consist of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Levels, ShiftLevels,
                         ::testing::Values(ShiftLevel::Scalar, ShiftLevel::Avx2, ShiftLevel::Avx512),
                         [](const ::testing::TestParamInfo<ShiftLevel>& level) {
                             return std::string(shift_level_name(level.param));
                         });

// The expected tokens are built here digit by digit, apart from the codec. The fixed seed repeats
// the same texts on every run, so a failing round can be reproduced.
TEST(Differential, LegacyCodecMatchesThePlainRules) {
    testing::TextMaker maker(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text = maker.text();
        // Wide shifts reach both ends of the byte range, while the small ones leave more texts
        // fully in range, so that the decoding half below is reached as well.
        const std::int32_t shift = maker.pick(0, 2) == 0 ? maker.pick(-300, 300) : maker.pick(-3, 3);
        const Direction direction = maker.pick(0, 1) ? Direction::Forward : Direction::Backward;
        const std::int64_t delta = direction == Direction::Forward ? shift : -std::int64_t{shift};

        std::string tokens;
        bool in_range = true;
        for (const char c : text) {
            const std::int64_t v = static_cast<unsigned char>(c) + delta;
            // One value outside 0 to 255 fails the whole text. The tokens collected before it are
            // dropped, since the expected output is then empty.
            in_range = in_range && v >= 0 && v <= 255;
            if (!in_range) break;
            if (!tokens.empty()) tokens += ' ';
            std::string digits;
            // Digits are put in front, lowest first: 75 gives 1, 1, 0, 1, 0, 0, 1 and so reads
            // 1001011. The test for empty digits lets the loop run once for 0, which must give "0"
            // and not an empty token.
            for (auto u = static_cast<unsigned>(v); u != 0 || digits.empty(); u /= 2) digits.insert(0, 1, "01"[u % 2]);
            tokens += digits;
        }
        const OperationResult encoded = execute_operation(OperationMode::LegacyEncrypt, shift, direction, text);
        ASSERT_EQ(encoded.success, in_range);
        ASSERT_EQ(encoded.output, in_range ? tokens : "");
        if (!in_range || text.empty()) continue;

        // Decoding gets the same shift and direction as encoding; the mode itself turns the
        // movement round.
        const OperationResult decoded = execute_operation(OperationMode::LegacyDecrypt, shift, direction, tokens);
        ASSERT_TRUE(decoded.success);
        ASSERT_EQ(decoded.output, text);
        // Random texts read as tokens must agree with the list-based decoder.
        const OperationResult streamed = execute_operation(OperationMode::LegacyDecrypt, shift, direction, text);
        const OperationResult listed = decode_binary_legacy(split_tokens(text), shift, direction);
        ASSERT_EQ(streamed.success, listed.success);
        ASSERT_EQ(streamed.output, listed.output);
        ASSERT_EQ(streamed.error, listed.error);
    }
}

// Token texts long enough for the block passes, mostly regular, now and then with several faults:
// the first failing token decides, as it does for the list of tokens.
TEST(Differential, LegacyDecryptOfTokenTextsMatchesTheTokenList) {
    const std::vector<std::int64_t> deltas = testing::edge_deltas();
    testing::TokenTextMaker maker(11);
    for (int round = 0; round < 6000; ++round) {
        // The two conditions have periods of 5 and 2, so all four combinations come up within ten
        // rounds: round 0 takes 1500 and 0, round 5 takes 1500 and 6, round 1 takes 250 and 6,
        // round 2 takes 250 and 0.
        const std::string text = maker.text(round % 5 == 0 ? 1500 : 250, round % 2 == 0 ? 0 : 6);
        const std::int64_t delta = deltas[static_cast<std::size_t>(maker.pick(0, static_cast<int>(deltas.size()) - 1))];
        // For a delta of 5 the shift is -5, and moving back by -5 adds 5 to each value.
        const auto shift = static_cast<std::int32_t>(-delta);  // decryption moves back by the shift
        const OperationResult streamed =
            execute_operation(OperationMode::LegacyDecrypt, shift, Direction::Forward, text);
        // The list decoder gets the same text already split, so a difference points at how the
        // streamed pass finds its tokens or at the order in which it meets their faults.
        const OperationResult listed = decode_binary_legacy(split_tokens(text), shift, Direction::Forward);
        ASSERT_EQ(streamed.success, listed.success) << ::testing::PrintToString(text) << " delta " << delta;
        ASSERT_EQ(streamed.output, listed.output) << ::testing::PrintToString(text) << " delta " << delta;
        ASSERT_EQ(streamed.error, listed.error) << ::testing::PrintToString(text) << " delta " << delta;
    }
}

}  // namespace
}  // namespace zep
