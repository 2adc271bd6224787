// A text split between two threads must give exactly what one thread gives: the same verdict, the
// same bytes. Small pieces and a tiny threshold make every text here many pieces.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/code_point_shift.hpp"
#include "splitting/check_ahead.hpp"
#if ZEP_THREADS
#include <optional>
#include <thread>

#include "splitting/helper_thread.hpp"
#endif
#include "cipher/operations.hpp"
#include "model/legacy_codec.hpp"
#include "support/tuned_operations.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

constexpr Tuning one_core{std::numeric_limits<std::size_t>::max(), 0, false};

Tuning in_pieces(std::size_t piece) {
    return {2, piece, true};
}

// Characters of one to four bytes in random order, from fixed seeds.
std::string mixed_text(std::size_t characters, unsigned seed) {
    std::mt19937 random(seed);
    const std::uint32_t ranges[][2] = {
        {0x20, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
        const auto& range = ranges[random() % std::size(ranges)];
        const std::uint32_t c = range[0] + static_cast<std::uint32_t>(random() % (range[1] - range[0] + 1));
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            text += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                     static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return text;
}

// Tokens of one to eight digits between runs of all six separators, some of them long.
std::string token_text(std::size_t tokens, unsigned seed) {
    std::mt19937 random(seed);
    const std::string separators = " \t\n\v\f\r";
    std::string text;
    for (std::size_t i = 0; i < tokens; ++i) {
        const std::size_t gap = random() % 16 == 0 ? 1 + random() % 40 : 1;
        for (std::size_t k = 0; k < gap; ++k) text += separators[random() % separators.size()];
        const std::size_t digits = 1 + random() % 8;
        for (std::size_t k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 2);
    }
    return text;
}

// Bytes from 0 to `highest` in random order, from a fixed seed.
std::string byte_text(std::size_t size, unsigned highest, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& byte : text) byte = static_cast<char>(random() % (highest + 1));
    return text;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

struct SharedCase {
    friend void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    OperationMode mode;
    std::int32_t shift;
    std::string text;
    std::string_view error;  // what both must say; empty when both succeed
};

class SplitText : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SplitText, GivesWhatOneThreadGives) {
    const SharedCase& c = GetParam();
    const Verdict alone = check_operation(c.mode, c.shift, Direction::Forward, c.text, one_core);
    ASSERT_EQ(alone.error, c.error);
    std::string expected;
    if (alone.ok()) {
        StringSink sink;
        emit_operation(c.mode, c.shift, Direction::Forward, c.text, sink, one_core);
        expected = sink.take();
        ASSERT_EQ(expected.size(), alone.output_size);
    }
    for (const std::size_t piece : {1u, 3u, 64u, 1000u}) {
        SCOPED_TRACE(piece);
        const Verdict shared = check_operation(c.mode, c.shift, Direction::Forward, c.text, in_pieces(piece));
        EXPECT_EQ(shared.error, alone.error);
        EXPECT_EQ(shared.output_size, alone.output_size);
        if (!alone.ok()) continue;
        StringSink sink(1);
        emit_operation(c.mode, c.shift, Direction::Forward, c.text, sink, in_pieces(piece));
        EXPECT_EQ(sink.take(), expected);
    }
}

// A text checked while it arrives, `step` bytes at a time, as a line reader offers it: from its own
// buffer, which every few steps moves to a new place and overwrites the old one. What the helper
// read after letting the bytes go would not be the text, and under the sanitizers not memory at all.
// On one processor there is no helper, and the reading thread checks each piece as it comes.
TEST_P(SplitText, CheckedAheadGivesWhatOneThreadGives) {
    const SharedCase& c = GetParam();
    const Verdict alone = check_operation(c.mode, c.shift, Direction::Forward, c.text, one_core);
    const struct Restore {
        ~Restore() { use_processors(0); }
    } restore;
    const std::pair<unsigned, std::size_t> runs[] = {{2, 1}, {2, 7}, {2, 500}, {1, 1}, {1, 7}, {1, 500}};
    for (const auto& [processors, step] : runs) {
        SCOPED_TRACE(::testing::Message() << processors << " processors, step " << step);
        use_processors(processors);
        CheckAhead check(route_of(c.mode, c.shift, Direction::Forward), Tuning{2, 1, false});
        auto buffer = std::make_unique<std::string>(c.text);
        for (std::size_t arrived = step, offers = 1; arrived < c.text.size(); arrived += step, ++offers) {
            check.offer({buffer->data(), arrived});
            if (offers % 5 == 0) {
                check.hold();
                auto moved = std::make_unique<std::string>(*buffer);
                buffer->assign(buffer->size(), '\x80');
                buffer = std::move(moved);
            }
        }
        const Verdict ahead = check.finish(*buffer);
        EXPECT_EQ(ahead.error, alone.error);
        EXPECT_EQ(ahead.output_size, alone.output_size);
    }
}

// Legacy encryption's parts are joined by a space, which a part without bytes (and so without
// tokens) does not get.
TEST(Splitting, LegacyEncryptionCountsOneSpaceBetweenParts) {
    const SplitCodec& codec = *route_of(OperationMode::LegacyEncrypt, 0, Direction::Forward).codec;
    const struct {
        std::string_view first, second;
    } cases[] = {{"a", "b"}, {"ab", {"\0", 1}}, {"", "ab"}, {"ab", ""}, {"", ""}};
    for (const auto& c : cases) {
        const std::string whole = std::string(c.first) + std::string(c.second);
        const Verdict joined = codec.join(codec.check(c.first, 0), codec.check(c.second, 0));
        EXPECT_EQ(joined.output_size, codec.check(whole, 0).output_size) << whole;
    }
}

// A text is shared only where the program may use two processors, whatever the machine has: a
// process held to one runs everything on the calling thread.
TEST(Splitting, SharesOnlyWithTwoProcessorsToUse) {
    const struct Restore {
        ~Restore() { use_processors(0); }
    } restore;
    const SplitCodec& codec = *route_of(OperationMode::Encrypt, 3, Direction::Forward).codec;
    const Tuning by_default;
    const std::size_t large = by_default.smallest;
    use_processors(1);
    EXPECT_FALSE(splits(codec, by_default, large));
    EXPECT_TRUE(splits(codec, in_pieces(4096), large)) << "tests may still share on one";
    use_processors(2);
    EXPECT_TRUE(splits(codec, by_default, large));
    EXPECT_FALSE(splits(codec, by_default, large - 1));
}

// A check left unfinished, as when the reading fails, lets its helper go: the text is overwritten
// and freed at once, which the thread and address sanitizers report if the helper still reads it.
TEST(Splitting, UnfinishedCheckAheadLetsTheTextGo) {
    for (const std::size_t offered : {0u, 100u, 20000u}) {
        SCOPED_TRACE(offered);
        auto text = std::make_unique<std::string>(mixed_text(20000, 7));
        {
            CheckAhead check(route_of(OperationMode::Encrypt, 3, Direction::Forward), in_pieces(1));
            if (offered != 0) check.offer(std::string_view(*text).substr(0, offered));
        }
        text->assign(text->size(), '\0');
        text.reset();
    }
}

// A piece emitted ahead of its turn waits in memory set aside for it, 2 MiB; a piece whose output is
// larger moves to memory of its own on the way, and the next pieces go on from there. Here every
// byte becomes four, and each 600 KiB piece gives 2.4 MB.
TEST(Splitting, PiecesThatOutgrowTheirMemoryGiveWhatOneCoreGives) {
    const std::string text = repeated("The quick brown fox {jumps} over the lazy dog~ 0123456789\n", 60000);
    const std::int32_t shift = 0x10000;
    const Verdict alone = check_operation(OperationMode::Encrypt, shift, Direction::Forward, text, one_core);
    ASSERT_TRUE(alone.ok());
    ASSERT_EQ(alone.output_size, 4 * text.size());
    StringSink expected;
    emit_operation(OperationMode::Encrypt, shift, Direction::Forward, text, expected, one_core);
    StringSink shared(1);
    emit_operation(OperationMode::Encrypt, shift, Direction::Forward, text, shared, in_pieces(600 << 10));
    EXPECT_EQ(shared.take(), expected.take());
}

#if ZEP_THREADS
// The kept helper thread serves one job after another; each job has ended, and its effects are
// seen, when the helper that ran it is joined.
TEST(Splitting, HelperThreadRunsEachJobBeforeItsJoinReturns) {
    int finished = 0;
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE(k);
        {
            HelperThread helper([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(k % 5 * 200));
                ++finished;
            });
        }
        ASSERT_EQ(finished, k + 1);
    }
}

// A job that comes while the kept thread is lent out runs at once on a thread of its own, instead of
// waiting for a thread that is waiting for it.
TEST(Splitting, HelperThreadLentOutGivesAThreadOfItsOwn) {
    std::atomic<bool> inner_ran = false;
    bool inner_seen = false;
    std::optional<HelperThread> inner;
    {
        HelperThread outer([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!inner_ran.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            inner_seen = inner_ran.load();
        });
        inner.emplace([&] { inner_ran = true; });
        inner->join();
        inner->join();  // a second join does nothing
    }
    EXPECT_TRUE(inner_seen);
    // And the kept thread is free again afterwards.
    bool again = false;
    {
        HelperThread helper([&] { again = true; });
    }
    EXPECT_TRUE(again);
}
#endif

const std::string mixed = mixed_text(1500, 1);
// U+10FFFF, which shift 1 moves off the code space.
const std::string top = "\xF4\x8F\xBF\xBF";

INSTANTIATE_TEST_SUITE_P(
    Splitting, SplitText,
    ::testing::Values(
        SharedCase{"EncryptMixed", OperationMode::Encrypt, 3, mixed, {}},
        SharedCase{"DecryptMixed",
                   OperationMode::Decrypt,
                   3,
                   execute_operation(OperationMode::Encrypt, 3, Direction::Forward, mixed).output,
                   {}},
        SharedCase{"EncryptAcrossLengths", OperationMode::Encrypt, 0x7FF, std::string(3000, 'a'), {}},
        SharedCase{"DecryptToAscii", OperationMode::Decrypt, 3, repeated("\xC2\x80x\xC2\x81", 700), {}},
        // A malformed byte late outranks a code point moved out of range early.
        SharedCase{"MalformedLateOutranks", OperationMode::Encrypt, 1, top + mixed + "\x80", messages::invalid_utf8},
        SharedCase{"OutOfRangeLate", OperationMode::Encrypt, 1, mixed + top, messages::code_point_out_of_range},
        SharedCase{"CutOffCharacterAtTheEnd", OperationMode::Encrypt, 1, mixed + "\xE4\xB8", messages::invalid_utf8},
        SharedCase{"LongRunOfContinuationBytes", OperationMode::Encrypt, 1, "a" + std::string(2000, '\x80'),
                   messages::invalid_utf8},
        // The parts' tokens are joined by one space: none before the first, none after the last.
        SharedCase{"LegacyEncryptEveryByte", OperationMode::LegacyEncrypt, 0, byte_text(3000, 255, 7), {}},
        SharedCase{"LegacyEncryptMoved", OperationMode::LegacyEncrypt, 15, byte_text(3000, 240, 8), {}},
        SharedCase{"LegacyEncryptOneDigitTokens", OperationMode::LegacyEncrypt, 0, std::string(2000, '\0'), {}},
        SharedCase{"LegacyEncryptOutOfRangeLate", OperationMode::LegacyEncrypt, 1, byte_text(3000, 200, 9) + "\xFF",
                   messages::legacy_encode_out_of_range},
        SharedCase{"LegacyDecrypt", OperationMode::LegacyDecrypt, 0, token_text(2000, 3), {}},
        SharedCase{"LegacyDecryptLongSeparators",
                   OperationMode::LegacyDecrypt,
                   0,
                   std::string(2500, ' ') + "101" + std::string(2500, '\n') + "1 0" + std::string(2500, '\t'),
                   {}},
        SharedCase{
            "LegacyDecryptTokensOnlyLate", OperationMode::LegacyDecrypt, 0, std::string(5000, ' ') + "101 1", {}},
        SharedCase{
            "LegacyDecryptTokensOnlyEarly", OperationMode::LegacyDecrypt, 0, "101 1" + std::string(5000, '\r'), {}},
        SharedCase{"LegacyDecryptOnlySeparators", OperationMode::LegacyDecrypt, 0, std::string(5000, ' '),
                   messages::legacy_empty_input},
        // The first bad token decides, wherever the text is cut.
        SharedCase{"LegacyDecryptFirstFaultDecides", OperationMode::LegacyDecrypt, 0,
                   token_text(500, 4) + " 102 " + token_text(500, 5) + " 111111111", messages::legacy_not_binary},
        SharedCase{"LegacyDecryptTooLongFirst", OperationMode::LegacyDecrypt, 0,
                   token_text(500, 4) + " 111111111 " + token_text(500, 5) + " 102", messages::legacy_token_too_long}),
    [](const auto& test) { return std::string(test.param.name); });

// A sink that fails once it has taken `allowed` bytes, as a full disk does.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(std::size_t allowed) : allowed_(allowed), buffer_(std::size_t{1} << 16, '\0') {
        cursor_ = limit_ = buffer_.data();
    }

private:
    void make_room(std::size_t n) override {
        taken_ += static_cast<std::size_t>(cursor_ - buffer_.data());
        if (taken_ >= allowed_) throw std::runtime_error("full");
        if (n > buffer_.size()) buffer_.resize(n);
        cursor_ = buffer_.data();
        limit_ = cursor_ + buffer_.size();
    }

    std::size_t allowed_;
    std::size_t taken_ = 0;
    std::string buffer_;
};

// The failure reaches the caller at once, and the helper is let go: no hang, nothing touched after.
TEST(Splitting, SinkFailureEndsTheRun) {
    const std::string text = mixed_text(200000, 6);
    for (const std::size_t allowed : {0u, 1000u, 100000u}) {
        SCOPED_TRACE(allowed);
        FailingSink sink(allowed);
        EXPECT_THROW(emit_operation(OperationMode::Encrypt, 3, Direction::Forward, text, sink, in_pieces(4096)),
                     std::runtime_error);
    }
}

}  // namespace
}  // namespace zep
