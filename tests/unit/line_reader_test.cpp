#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/streams.hpp"

namespace zep {
namespace {

using namespace std::string_literals;

// Hands out its input in the given pieces, one piece (or as much as fits) per read; may offer the
// first part as a mapped window; may fail instead of ending.
class ScriptedInput final : public InputSource {
public:
    ScriptedInput(std::vector<std::string> pieces, std::string window = {}, bool fail_at_end = false)
        : pieces_(std::move(pieces)), window_(std::move(window)), fail_at_end_(fail_at_end) {}

    std::ptrdiff_t read(char* buffer, std::size_t capacity) override {
        ++reads;
        if (next_ == pieces_.size()) return fail_at_end_ ? -1 : 0;
        std::string& piece = pieces_[next_];
        const std::size_t count = std::min(capacity, piece.size());
        piece.copy(buffer, count);
        piece.erase(0, count);
        if (piece.empty()) ++next_;
        return static_cast<std::ptrdiff_t>(count);
    }
    std::string_view map_rest() override { return window_; }
    void use_window(const char* from, const char* to) override {
        released_before = from - window_.data();
        needed_until = to - window_.data();
    }

    int reads = 0;
    std::ptrdiff_t released_before = -1;  // offsets in the window of the last use_window call
    std::ptrdiff_t needed_until = -1;

private:
    std::vector<std::string> pieces_;
    std::string window_;
    bool fail_at_end_;
    std::size_t next_ = 0;
};

// Counts how often it was asked to flush.
class FlushCounter final : public ByteSink {
public:
    FlushCounter() { cursor_ = limit_ = nullptr; }
    void flush() override { ++flushes; }
    int flushes = 0;

private:
    void make_room(std::size_t) override {}
};

struct ReaderCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string window;
    bool fail_at_end;
    std::vector<std::string> lines;  // every line read before the first failed read
    std::vector<bool> good_after;    // good() after each of those lines
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

class LineReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReading, SplitsLinesAndTracksTheEnd) {
    const ReaderCase& c = GetParam();
    ScriptedInput input(c.pieces, c.window, c.fail_at_end);
    FlushCounter tied;
    LineReader reader(input, tied);
    std::string_view line;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        ASSERT_TRUE(reader.read_line(line)) << "line " << i;
        EXPECT_EQ(std::string(line), c.lines[i]) << "line " << i;
        EXPECT_EQ(reader.good(), c.good_after[i]) << "line " << i;
    }
    EXPECT_FALSE(reader.read_line(line));
    EXPECT_FALSE(reader.good());
    EXPECT_FALSE(reader.read_line(line));  // and it stays so
}

const std::string big(200000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Console, LineReading,
    ::testing::Values(ReaderCase{"Empty", {}, "", false, {}, {}},
                      ReaderCase{"OneLine", {"a\n"}, "", false, {"a"}, {true}},
                      ReaderCase{"LastLineWithoutLineFeed", {"a\nb"}, "", false, {"a", "b"}, {true, false}},
                      ReaderCase{"EmptyLines", {"\n\n"}, "", false, {"", ""}, {true, true}},
                      ReaderCase{"CarriageReturnStays", {"a\r\n"}, "", false, {"a\r"}, {true}},
                      ReaderCase{"NulBytesStay", {"a\0b\n"s}, "", false, {"a\0b"s}, {true}},
                      ReaderCase{"LineAcrossReads", {"ab", "c\nd", "e\n"}, "", false, {"abc", "de"}, {true, true}},
                      ReaderCase{"LongLineGrowsBuffer", {big, big, "\nz\n"}, "", false, {big + big, "z"}, {true, true}},
                      ReaderCase{"FailureEndsLikeTheEnd", {"a\nb"}, "", true, {"a", "b"}, {true, false}},
                      ReaderCase{"WindowLines", {}, "a\nb\n", false, {"a", "b"}, {true, true}},
                      ReaderCase{"WindowLastLine", {}, "a\nb", false, {"a", "b"}, {true, false}},
                      ReaderCase{"WindowThenReads", {"c\nd\n"}, "a\nb", false, {"a", "bc", "d"}, {true, true, true}},
                      ReaderCase{"WindowThenLongRead", {big + "\n"}, "head", false, {"head" + big}, {true}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineReader, FlushesTiedSinkOnlyBeforeWaitingForInput) {
    ScriptedInput input({"one\ntwo\nthree\n"});
    FlushCounter tied;
    LineReader reader(input, tied);
    std::string_view line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(tied.flushes, 1);
    ASSERT_TRUE(reader.read_line(line));  // already buffered: no flush, no read
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(tied.flushes, 1);
    EXPECT_EQ(input.reads, 1);
    EXPECT_FALSE(reader.read_line(line));
    EXPECT_EQ(tied.flushes, 2);
}

TEST(LineReader, TellsAMappedSourceWhatItIsDoneWith) {
    ScriptedInput input({}, "one\ntwo\nthree\n");
    FlushCounter tied;
    LineReader reader(input, tied);
    std::string_view line;
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(input.released_before, 0);
    EXPECT_EQ(input.needed_until, 14);  // the whole window is searched in one slice
    ASSERT_TRUE(reader.read_line(line));
    ASSERT_TRUE(reader.read_line(line));
    EXPECT_EQ(line, "three");
    EXPECT_EQ(input.released_before, 8);  // everything before "three" may go
}

}  // namespace
}  // namespace zep
