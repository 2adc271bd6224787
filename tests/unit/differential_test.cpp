// The fast paths of the operations against a plain, independent reading of the rules, on random
// and edge-case inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cipher/code_point_shift.hpp"
#include "cipher/legacy_codec.hpp"
#include "cipher/shift_level.hpp"
#include "shift_cases.hpp"
#include "shift_reference.hpp"
#include "support/token_lists.hpp"
#include "token_texts.hpp"

namespace zep {
namespace {

// Texts that mix long ASCII runs (the block paths) with characters near every boundary and,
// sometimes, damaged bytes.
class TextMaker {
public:
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::string text() {
        static constexpr std::uint32_t edges[] = {0x0,    0x7F,   0x80,    0x7FF,   0x800,   0xD7FF,
                                                  0xE000, 0xFFFF, 0x10000, 0xFFFFF, 0x10FFFF};
        std::string s;
        const int parts = pick(0, 12);
        for (int p = 0; p < parts; ++p) {
            switch (pick(0, 5)) {
                case 0: s.append(static_cast<std::size_t>(pick(1, 100)), static_cast<char>(pick(0x20, 0x7E))); break;
                case 1:
                    for (int k = pick(1, 70); k > 0; --k) s += static_cast<char>(pick(0, 0x7F));
                    break;
                case 2: s += reference::encode(edges[pick(0, 10)]); break;
                case 3: {
                    std::uint32_t cp;
                    do cp = static_cast<std::uint32_t>(pick(0, 0x10FFFF));
                    while (cp >= 0xD800 && cp <= 0xDFFF);
                    s += reference::encode(cp);
                    break;
                }
                case 4: s += static_cast<char>(pick(0x80, 0xFF)); break;
                default:
                    if (!s.empty()) s.pop_back();  // may cut a sequence short
            }
        }
        return s;
    }

    std::int32_t shift() {
        static constexpr std::int32_t shifts[] = {0,       1,        -1,        3,          100,
                                                  -100,    0x7F,     0x80,      0x800,      0xD800,
                                                  -0xD800, 0x10FFFF, -0x10FFFF, 2147483647, -2147483647 - 1,
                                                  0xDFFF,  2049};
        return pick(0, 3) == 0 ? pick(-0x110000, 0x110000) : shifts[pick(0, 16)];
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    std::mt19937 random_;
};

// Runs every shift of a test at one level of the kernels, and the level that the processor chose
// again afterwards.
class ShiftLevels : public ::testing::TestWithParam<ShiftLevel> {
protected:
    void SetUp() override {
        const std::vector<ShiftLevel> levels = available_shift_levels();
        if (std::find(levels.begin(), levels.end(), GetParam()) == levels.end()) {
            GTEST_SKIP() << "this processor does not run " << shift_level_name(GetParam());
        }
        force_shift_level(GetParam());
    }
    void TearDown() override { force_shift_level(chosen_); }

    // Both directions of one shift against the rules; stops the test at the first difference.
    static void expect_as_the_rules(const std::string& text, std::int32_t shift) {
        for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt}) {
            const Direction direction = mode == OperationMode::Encrypt ? Direction::Forward : Direction::Backward;
            const OperationResult expected = reference::shift(text, shift, direction);
            const OperationResult actual = cases::run_shift(mode, shift, text);
            ASSERT_EQ(actual.error, expected.error) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.success, expected.success) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.output, expected.output) << ::testing::PrintToString(text) << " shift " << shift;
        }
    }

    // For the case generators: the first difference is reported, the cases after it are skipped.
    static void until_a_failure(const std::string& text, std::int32_t shift) {
        if (!HasFatalFailure()) expect_as_the_rules(text, shift);
    }

private:
    ShiftLevel chosen_ = shift_level();
};

TEST_P(ShiftLevels, RandomTextsMatchThePlainRules) {
    TextMaker maker(20261215);
    for (int round = 0; round < 30000; ++round) {
        // Every other text is long enough for the vector kernels.
        std::string text = maker.text();
        if (round % 2 == 1) text += maker.text() + maker.text() + std::string(128, 'z') + maker.text();
        ASSERT_NO_FATAL_FAILURE(expect_as_the_rules(text, maker.shift()));
    }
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

TEST_P(ShiftLevels, CharactersAtEveryShiftWindowBoundary) {
    cases::for_each_window_boundary_case(until_a_failure);
}

TEST_P(ShiftLevels, TwoByteCharactersThatBecomeAsciiAtBlockAndChunkEdges) {
    cases::for_each_narrowing_case(until_a_failure);
}

TEST_P(ShiftLevels, AsciiWithEveryShareOfWidenedBlocks) {
    cases::for_each_mixed_ascii_case(until_a_failure);
}

TEST_P(ShiftLevels, DamagedTextsFailAsInvalidUtf8) {
    cases::for_each_damaged_case(until_a_failure);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShiftLevels,
                         ::testing::Values(ShiftLevel::Scalar, ShiftLevel::Avx2, ShiftLevel::Avx512),
                         [](const ::testing::TestParamInfo<ShiftLevel>& level) {
                             return std::string(shift_level_name(level.param));
                         });

TEST(Differential, LegacyCodecMatchesThePlainRules) {
    TextMaker maker(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text = maker.text();
        const std::int32_t shift = maker.pick(0, 2) == 0 ? maker.pick(-300, 300) : maker.pick(-3, 3);
        const Direction direction = maker.pick(0, 1) ? Direction::Forward : Direction::Backward;
        const std::int64_t delta = direction == Direction::Forward ? shift : -std::int64_t{shift};

        std::string tokens;
        bool in_range = true;
        for (const char c : text) {
            const std::int64_t v = static_cast<unsigned char>(c) + delta;
            in_range = in_range && v >= 0 && v <= 255;
            if (!in_range) break;
            if (!tokens.empty()) tokens += ' ';
            std::string digits;
            for (auto u = static_cast<unsigned>(v); u != 0 || digits.empty(); u /= 2) digits.insert(0, 1, "01"[u % 2]);
            tokens += digits;
        }
        const OperationResult encoded = execute_operation(OperationMode::LegacyEncrypt, shift, direction, text);
        ASSERT_EQ(encoded.success, in_range);
        ASSERT_EQ(encoded.output, in_range ? tokens : "");
        if (!in_range || text.empty()) continue;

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
        const std::string text = maker.text(round % 5 == 0 ? 1500 : 250, round % 2 == 0 ? 0 : 6);
        const std::int64_t delta = deltas[static_cast<std::size_t>(maker.pick(0, static_cast<int>(deltas.size()) - 1))];
        const auto shift = static_cast<std::int32_t>(-delta);  // decryption moves back by the shift
        const OperationResult streamed =
            execute_operation(OperationMode::LegacyDecrypt, shift, Direction::Forward, text);
        const OperationResult listed = decode_binary_legacy(split_tokens(text), shift, Direction::Forward);
        ASSERT_EQ(streamed.success, listed.success) << ::testing::PrintToString(text) << " delta " << delta;
        ASSERT_EQ(streamed.output, listed.output) << ::testing::PrintToString(text) << " delta " << delta;
        ASSERT_EQ(streamed.error, listed.error) << ::testing::PrintToString(text) << " delta " << delta;
    }
}

}  // namespace
}  // namespace zep
