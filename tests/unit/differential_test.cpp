// The fast paths of the operations against a plain, independent reading of the rules, on random
// and edge-case inputs.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cipher/code_point_shift.hpp"
#include "cipher/legacy_codec.hpp"
#include "support/token_lists.hpp"
#include "token_texts.hpp"

namespace zep {
namespace {

// RFC 3629, section 4, as a table of well-formed byte sequences.
std::optional<std::vector<std::uint32_t>> reference_decode(const std::string& text) {
    struct Form {
        unsigned char lead_low, lead_high, second_low, second_high;
        int length;
    };
    static constexpr Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const Form* form = nullptr;
        for (const Form& f : forms) {
            if (lead >= f.lead_low && lead <= f.lead_high) form = &f;
        }
        if (form == nullptr || i + static_cast<std::size_t>(form->length) > text.size()) return std::nullopt;
        std::uint32_t value = form->length == 1 ? lead : lead & (0xFFu >> (form->length + 1));
        for (int k = 1; k < form->length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            const bool second = k == 1;
            if (second ? (byte < form->second_low || byte > form->second_high) : (byte < 0x80 || byte > 0xBF)) {
                return std::nullopt;
            }
            value = value << 6 | (byte & 0x3Fu);
        }
        out.push_back(value);
        i += static_cast<std::size_t>(form->length);
    }
    return out;
}

std::string reference_encode(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

OperationResult reference_shift(const std::string& text, std::int32_t shift, Direction direction) {
    const auto code_points = reference_decode(text);
    if (!code_points) return {false, {}, std::string(messages::invalid_utf8)};
    const std::int64_t delta = direction == Direction::Forward ? std::int64_t{shift} : -std::int64_t{shift};
    std::string out;
    for (const std::uint32_t cp : *code_points) {
        const std::int64_t next = cp + delta;
        if (next < 0 || next > 0x10FFFF || (next >= 0xD800 && next <= 0xDFFF)) {
            return {false, {}, std::string(messages::code_point_out_of_range)};
        }
        out += reference_encode(static_cast<std::uint32_t>(next));
    }
    return {true, out, {}};
}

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
                case 2: s += reference_encode(edges[pick(0, 10)]); break;
                case 3: {
                    std::uint32_t cp;
                    do cp = static_cast<std::uint32_t>(pick(0, 0x10FFFF));
                    while (cp >= 0xD800 && cp <= 0xDFFF);
                    s += reference_encode(cp);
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

TEST(Differential, CodePointShiftMatchesThePlainRules) {
    TextMaker maker(20261215);
    for (int round = 0; round < 30000; ++round) {
        const std::string text = maker.text();
        const std::int32_t shift = maker.shift();
        for (const auto mode : {OperationMode::Encrypt, OperationMode::Decrypt}) {
            const Direction direction = mode == OperationMode::Encrypt ? Direction::Forward : Direction::Backward;
            const OperationResult expected = reference_shift(text, shift, direction);
            const OperationResult actual = execute_operation(mode, shift, Direction::Forward, text);
            ASSERT_EQ(actual.success, expected.success) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.output, expected.output) << ::testing::PrintToString(text) << " shift " << shift;
            ASSERT_EQ(actual.error, expected.error) << ::testing::PrintToString(text) << " shift " << shift;
        }
    }
}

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
