// The block passes over legacy token text against the plain reading of it: the check of the
// text (regular, count, whether every moved value fits) and the bytes that decoding writes.

#include "legacy/token_scan.hpp"

#include <gtest/gtest.h>

#include <string>

#include "token_texts.hpp"

namespace zep {
namespace {

using namespace std::string_literals;
using testing::edge_deltas;
using testing::PlainTokens;
using testing::read_plainly;

std::string decoded(const std::string& text, std::int64_t delta) {
    StringSink sink;
    decode_binary_tokens(text, static_cast<unsigned>(delta), sink);
    return sink.take();
}

void expect_plain_reading(const std::string& text, std::int64_t delta) {
    const PlainTokens plain = read_plainly(text, delta);
    const TokenScan scan = scan_binary_tokens(text, delta);
    ASSERT_EQ(scan.regular, plain.regular) << ::testing::PrintToString(text);
    if (!plain.regular) return;  // the codec reads such texts token by token
    ASSERT_EQ(scan.count, plain.count) << ::testing::PrintToString(text);
    ASSERT_EQ(scan.fits, plain.fits) << ::testing::PrintToString(text) << " delta " << delta;
    ASSERT_EQ(decoded(text, delta), plain.decoded) << ::testing::PrintToString(text) << " delta " << delta;
}

TEST(TokenScan, AgreesWithThePlainReadingOnRandomTexts) {
    const std::vector<std::int64_t> deltas = edge_deltas();
    testing::TokenTextMaker maker(2026);
    for (int round = 0; round < 4000; ++round) {
        const std::string text = maker.text(round % 4 == 0 ? 2000 : 300, round % 3 == 0 ? 0 : 4);
        for (int i = 0; i < 4; ++i) {
            expect_plain_reading(text, deltas[static_cast<std::size_t>(maker.pick(0, int(deltas.size()) - 1))]);
        }
    }
}

// One token at every place from the start to beyond the first blocks, after each of the six
// separators, with texts of several lengths behind it, so that it meets every edge of the 64-byte
// blocks and of the copies at the two ends.
TEST(TokenScan, AgreesAtEveryPlaceAroundBlockEdges) {
    const std::string tokens[] = {
        "0",
        "1",
        "10",
        "11111111",
        "00000000",
        "10000000",
        "00000011",
        "01111111",
        "11111110",
        "111111111",
        "000000000",
        "1111\x80"
        "111",
        "\xFF",
        "2",
        "1\0"s,
        "10\xE3\x80\x80"
        "1",
    };
    for (const std::string& token : tokens) {
        for (std::size_t place = 0; place < 200; ++place) {
            for (const std::size_t behind : {0u, 1u, 7u, 63u, 64u, 65u, 140u}) {
                std::string text;
                for (std::size_t i = 0; i < place; ++i) text += i % 2 == 0 ? '1' : ' ';
                if (place != 0) text.back() = testing::separators[place % 6];
                text += token;
                for (std::size_t i = 0; i < behind; ++i) text += i % 3 == 0 ? testing::separators[i % 6] : '0';
                for (const std::int64_t delta : {0, -1, 1, -128, 127}) expect_plain_reading(text, delta);
            }
        }
    }
}

// Every value, with and without leading zeros, at the very edges of fitting both ways.
TEST(TokenScan, TellsFitAtTheEdgesOfEveryValue) {
    for (unsigned value = 0; value < 256; ++value) {
        std::string shortest;
        for (unsigned rest = value; rest != 0 || shortest.empty(); rest /= 2) shortest.insert(0, 1, "01"[rest % 2]);
        const std::string padded = std::string(8 - shortest.size(), '0') + shortest;
        for (const std::string& token : {shortest, padded}) {
            std::string text;
            for (int i = 0; i < 30; ++i) text += token + testing::separators[static_cast<std::size_t>(i % 6)];
            const auto v = static_cast<std::int64_t>(value);
            for (const std::int64_t delta : {-v, -v - 1, 255 - v, 256 - v}) expect_plain_reading(text, delta);
        }
    }
}

}  // namespace
}  // namespace zep
