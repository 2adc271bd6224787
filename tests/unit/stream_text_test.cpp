// A text streamed in pieces must give what the whole text gives: the same verdict, the same bytes,
// and the same place for its first fault. Tiny pieces and sources that hand over a few bytes at a
// time put a piece boundary at every place of every text here: inside characters and tokens, on the
// bad byte itself, in the last byte of a piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cipher/operations.hpp"
#include "cipher/routes.hpp"
#include "splitting/stream_text.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

// Hands over at most `step` bytes a read; may fail after `fail_after` bytes.
class PieceSource final : public InputSource {
public:
    PieceSource(std::string_view text, std::size_t step, std::size_t fail_after = std::string::npos)
        : text_(text), step_(step), fail_after_(fail_after) {}
    ReadResult read(char* buffer, std::size_t capacity) override {
        if (at_ >= fail_after_) return {0, {IoFault::DeviceError, 5}};
        const std::size_t count = std::min({capacity, step_, text_.size() - at_, fail_after_ - at_});
        std::copy_n(text_.data() + at_, count, buffer);
        at_ += count;
        return {count, {}};
    }

private:
    std::string_view text_;
    std::size_t step_;
    std::size_t fail_after_;
    std::size_t at_ = 0;
};

struct Case {
    const char* name;
    OperationMode mode;
    std::int32_t shift;
    Direction direction;
    std::string text;
};

std::string every_byte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"mixed_scripts", OperationMode::Encrypt, 3, Direction::Forward, "Hi 世界\r\n😀 Ωé\nend"},
        {"decrypt_back", OperationMode::Decrypt, 70000, Direction::Forward, "\xF0\x9F\x98\x80 ab \xE4\xB8\x96 z"},
        {"empty", OperationMode::Encrypt, 3, Direction::Forward, ""},
        {"byte_order_mark", OperationMode::Encrypt, 1, Direction::Forward, "\xEF\xBB\xBFtext"},
        {"malformed_in_the_middle", OperationMode::Encrypt, 3, Direction::Forward,
         "ab\xE4\xBD"
         "cd \xE4\xB8\x96"},
        {"stray_continuation", OperationMode::Encrypt, 3, Direction::Forward, "\xE4\xB8\x96\x80x"},
        {"cut_off_at_the_end", OperationMode::Encrypt, 3, Direction::Forward, "abc\xE4\xB8"},
        {"out_of_range", OperationMode::Encrypt, 0x100000, Direction::Forward, "a\xE4\xB8\x96 \xF0\x9F\x98\x80 b"},
        {"malformed_after_out_of_range", OperationMode::Encrypt, 0x100000, Direction::Forward,
         "a \xF0\x9F\x98\x80 b c d e f \xFF g"},
        {"out_of_range_down", OperationMode::Decrypt, 0x61, Direction::Forward, "\xE4\xB8\x96 a`"},
        {"legacy_every_byte", OperationMode::LegacyEncrypt, 0, Direction::Forward, every_byte()},
        {"legacy_byte_out_of_range", OperationMode::LegacyEncrypt, 1, Direction::Forward, every_byte()},
        {"legacy_one_byte", OperationMode::LegacyEncrypt, 3, Direction::Backward, "z"},
        {"tokens", OperationMode::LegacyDecrypt, 3, Direction::Forward, "1001011 1101000\n\t 11  0\r\n 11111111 "},
        {"tokens_after_blanks", OperationMode::LegacyDecrypt, 0, Direction::Forward, "            \n   101"},
        {"only_blanks", OperationMode::LegacyDecrypt, 0, Direction::Forward, "   \n \t "},
        {"not_binary", OperationMode::LegacyDecrypt, 0, Direction::Forward, "101 11 1x1 0 2"},
        {"token_too_long", OperationMode::LegacyDecrypt, 0, Direction::Forward, "1 111111111 0x"},
        {"decoded_out_of_range", OperationMode::LegacyDecrypt, 1, Direction::Forward, "1 11111111 0"},
    };
    return all;
}

class StreamInPieces : public testing::TestWithParam<Case> {};

TEST_P(StreamInPieces, GivesWhatTheWholeTextGives) {
    const Case& c = GetParam();
    const OperationResult whole = execute_operation(c.mode, c.shift, c.direction, c.text);
    std::optional<std::size_t> place;
    if (!whole.success) place = locate_fault(c.mode, c.shift, c.direction, c.text, whole.error);
    const Route route = route_of(c.mode, c.shift, c.direction);
    for (std::size_t piece = 1; piece <= 9; ++piece) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << "piece " << piece << ", step " << step);
            PieceSource source(c.text, step);
            StringSink sink;
            const StreamOutcome streamed = stream_split(*route.codec, route.delta, source, sink, piece);
            EXPECT_EQ(streamed.read.fault, IoFault::None);
            EXPECT_EQ(std::string(streamed.verdict.error), whole.error);
            EXPECT_EQ(streamed.head, c.text.substr(0, 4));
            if (whole.success) {
                EXPECT_EQ(sink.take(), whole.output);
                EXPECT_EQ(streamed.fault_at, StreamOutcome::no_place);
            } else {
                EXPECT_EQ(streamed.fault_at, place ? *place : StreamOutcome::no_place);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StreamInPieces, testing::ValuesIn(cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The places themselves, as a person reading the file counts them: from 0, the first byte of what
// is wrong.
TEST(LocateFault, NamesTheFirstByteOfWhatIsWrong) {
    struct Place {
        OperationMode mode;
        std::int32_t shift;
        std::string text;
        std::optional<std::size_t> at;
    };
    const Place places[] = {
        {OperationMode::Encrypt, 3,
         "ab\xE4\xBD"
         "cd",
         2},
        {OperationMode::Encrypt, 3, "\xE4\xB8\x96\x80x", 3},
        {OperationMode::Encrypt, 0x100000, "a\xE4\xB8\x96 \xF0\x9F\x98\x80", 5},
        {OperationMode::Encrypt, 0x100000, "\xF0\x9F\x98\x80 \xC0\xAF", 5},  // malformed outranks the range
        {OperationMode::LegacyEncrypt, 1, "a\xFF", 1},
        {OperationMode::LegacyDecrypt, 0, "101 11  1x1 2", 8},
        {OperationMode::LegacyDecrypt, 0, "  ", std::nullopt},
    };
    for (const Place& p : places) {
        const OperationResult result = execute_operation(p.mode, p.shift, Direction::Forward, p.text);
        ASSERT_FALSE(result.success) << testing::PrintToString(p.text);
        EXPECT_EQ(locate_fault(p.mode, p.shift, Direction::Forward, p.text, result.error), p.at) << p.text;
    }
}

TEST(StreamInPieces, ReportsAFailedRead) {
    const Route route = route_of(OperationMode::Encrypt, 3, Direction::Forward);
    PieceSource source("Hello, world", 4, 6);
    StringSink sink;
    const StreamOutcome streamed = stream_split(*route.codec, route.delta, source, sink, 2);
    EXPECT_EQ(streamed.read.fault, IoFault::DeviceError);
}

// A sink that takes `room` bytes and then fails, as a full disk does.
class FillingSink final : public ByteSink {
public:
    struct Full {};
    explicit FillingSink(std::size_t room) : room_(room) {}

private:
    void make_room(std::size_t n) override {
        taken_ += static_cast<std::size_t>(cursor_ - bytes_.data());
        if (taken_ + n > room_) throw Full{};
        bytes_.resize(std::max(bytes_.size(), n));
        cursor_ = bytes_.data();
        limit_ = cursor_ + bytes_.size();
    }
    std::size_t room_;
    std::size_t taken_ = 0;
    std::string bytes_;
};

// The output is written behind, on another thread: a write that fails there fails the stream here.
TEST(StreamInPieces, AWriteThatFailsBehindFailsTheStream) {
    const std::string text(8 * stream_piece, 'a');
    const Route route = route_of(OperationMode::Encrypt, 1, Direction::Forward);
    for (const std::size_t room : {std::size_t{0}, stream_piece / 2, 5 * stream_piece}) {
        PieceSource source(text, 1 << 16);
        FillingSink sink(room);
        EXPECT_THROW(static_cast<void>(stream_split(*route.codec, route.delta, source, sink)), FillingSink::Full);
    }
}

// A text larger than a piece of the program's own size, so that the parts are split between two
// cores as well, with a fault just after the first part's end.
TEST(StreamInPieces, LargeTextsSplitAsWell) {
    std::string text;
    while (text.size() < 3 * stream_piece) text += "Zeile 世界 😀\n";
    const OperationResult whole = execute_operation(OperationMode::Encrypt, 5, Direction::Forward, text);
    const Route route = route_of(OperationMode::Encrypt, 5, Direction::Forward);
    PieceSource source(text, 1 << 20);
    StringSink sink;
    const StreamOutcome streamed = stream_split(*route.codec, route.delta, source, sink);
    EXPECT_TRUE(streamed.verdict.ok());
    EXPECT_TRUE(sink.take() == whole.output);

    std::size_t bad_at = 2 * stream_piece;
    while (static_cast<unsigned char>(text[bad_at]) >= 0x80) ++bad_at;
    text[bad_at] = '\xFF';
    PieceSource bad(text, 1 << 20);
    StringSink ignored;
    const StreamOutcome failed = stream_split(*route.codec, route.delta, bad, ignored);
    EXPECT_EQ(failed.verdict.error, messages::invalid_utf8);
    EXPECT_EQ(failed.fault_at, bad_at);
}

}  // namespace
}  // namespace zep
