#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/streams.hpp"

namespace zep {
namespace {

using namespace std::string_literals;

// Hands out its input in the given pieces, one piece (or as much as fits) per read; may fail
// instead of ending.
class ScriptedInput final : public InputSource {
public:
    explicit ScriptedInput(std::vector<std::string> pieces, bool fail_at_end = false, std::size_t size_hint = 0)
        : pieces_(std::move(pieces)), fail_at_end_(fail_at_end), size_hint_(size_hint) {}

    ReadResult read(char* buffer, std::size_t capacity) override {
        ++reads;
        if (next_ == pieces_.size()) return {0, fail_at_end_ ? IoError{IoFault::IsDirectory, 21} : IoError{}};
        std::string& piece = pieces_[next_];
        const std::size_t count = std::min(capacity, piece.size());
        piece.copy(buffer, count);
        piece.erase(0, count);
        if (piece.empty()) ++next_;
        return {count, {}};
    }
    void unread(std::size_t count) override { handed_back += count; }
    std::size_t size_hint() override { return size_hint_; }

    int reads = 0;
    std::size_t handed_back = 0;

private:
    std::vector<std::string> pieces_;
    bool fail_at_end_;
    std::size_t size_hint_;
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
    bool fail_at_end;
    std::vector<std::string> lines;  // every line read before the first failed read
    std::vector<bool> good_after;    // good() after each of those lines
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
};

class LineReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReading, SplitsLinesAndTracksTheEnd) {
    const ReaderCase& c = GetParam();
    ScriptedInput input(c.pieces, c.fail_at_end);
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
    EXPECT_EQ(reader.error().fault, c.fail_at_end ? IoFault::IsDirectory : IoFault::None);
    EXPECT_FALSE(reader.read_line(line));  // and it stays so
}

const std::string big(200000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Console, LineReading,
    ::testing::Values(ReaderCase{"Empty", {}, false, {}, {}}, ReaderCase{"OneLine", {"a\n"}, false, {"a"}, {true}},
                      ReaderCase{"LastLineWithoutLineFeed", {"a\nb"}, false, {"a", "b"}, {true, false}},
                      ReaderCase{"EmptyLines", {"\n\n"}, false, {"", ""}, {true, true}},
                      ReaderCase{"CarriageReturnStays", {"a\r\n"}, false, {"a\r"}, {true}},
                      ReaderCase{"NulBytesStay", {"a\0b\n"s}, false, {"a\0b"s}, {true}},
                      ReaderCase{"LineAcrossReads", {"ab", "c\nd", "e\n"}, false, {"abc", "de"}, {true, true}},
                      ReaderCase{"LongLineGrowsBuffer", {big, big, "\nz\n"}, false, {big + big, "z"}, {true, true}},
                      ReaderCase{"FailureEndsLikeTheEnd", {"a\n"}, true, {"a"}, {true}},
                      // A read that fails may have cut the line off: the part is no line.
                      ReaderCase{"FailureDropsThePartOfALine", {"a\nb"}, true, {"a"}, {true}},
                      ReaderCase{"FailureDropsALongPart", {"a\n", big, big}, true, {"a"}, {true}}),
    [](const auto& test) { return std::string(test.param.name); });

// Records what a watcher is shown, and checks it as it comes: each view a longer start of the line,
// from the same place until the reader says the bytes move.
class RecordingWatcher final : public LineWatcher {
public:
    explicit RecordingWatcher(std::string line) : line_(std::move(line)) {}

    void growing(std::string_view line_so_far) override {
        EXPECT_GT(line_so_far.size(), seen_);
        EXPECT_EQ(line_so_far, std::string_view(line_).substr(0, line_so_far.size()));
        if (place_ != nullptr) {
            EXPECT_EQ(line_so_far.data(), place_) << "moved without a word";
        }
        place_ = line_so_far.data();
        seen_ = line_so_far.size();
        ++views;
    }
    void moving() override {
        place_ = nullptr;
        ++moves;
    }

    int views = 0;
    int moves = 0;
    [[nodiscard]] std::size_t seen() const { return seen_; }

private:
    std::string line_;
    const char* place_ = nullptr;
    std::size_t seen_ = 0;
};

TEST(LineReader, ShowsAWatcherTheLineAsItGrows) {
    // The line starts in bytes read with the line before it, and outgrows the first buffer.
    const std::string line = "start" + std::string(300000, 'x') + "end";
    ScriptedInput input({"first\n" + line.substr(0, 10), line.substr(10, 100000), line.substr(100010) + "\nlast"});
    FlushCounter tied;
    LineReader reader(input, tied);
    std::string_view read;
    ASSERT_TRUE(reader.read_line(read));
    RecordingWatcher watcher(line);
    ASSERT_TRUE(reader.read_line(read, &watcher));
    EXPECT_EQ(read, line);
    EXPECT_GE(watcher.views, 3);
    EXPECT_GE(watcher.moves, 2);  // the bytes held move to the front, and the buffer grows
    EXPECT_GT(watcher.seen(), std::size_t{100000});
    ASSERT_TRUE(reader.read_line(read));
    EXPECT_EQ(read, "last");
}

// The line buffer is reserved address space that becomes usable as the line fills it, and moves
// when the line outgrows it: every byte must survive both, at sizes where the usable part grows in
// large pages and the buffer is moved several times.
TEST(LineReader, KeepsALineThatOutgrowsItsReservation) {
    struct Case {
        std::size_t size_hint;
        std::size_t piece;
        std::size_t line;
    };
    const Case cases[] = {{0, 70000, 300000}, {4 << 20, 1 << 20, 37 << 20}, {6 << 20, 333333, 29 << 20}};
    for (const Case& c : cases) {
        std::string line(c.line, '\0');
        for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i * 7 % 26);
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < line.size(); at += c.piece) pieces.push_back(line.substr(at, c.piece));
        pieces.push_back("\nnext\n");
        ScriptedInput input(pieces, false, c.size_hint);
        FlushCounter tied;
        LineReader reader(input, tied);
        std::string_view read;
        ASSERT_TRUE(reader.read_line(read)) << c.line;
        EXPECT_TRUE(read == line) << c.line;
        ASSERT_TRUE(reader.read_line(read));
        EXPECT_EQ(read, "next");
    }
}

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

// What was read ahead of the last line taken goes back to the input when the reader is done, so
// that the next reader of a seekable input starts right after that line.
TEST(LineReader, HandsBackWhatItReadAhead) {
    struct Case {
        std::vector<std::string> pieces;
        int lines_taken;
        std::size_t handed_back;
    };
    const Case cases[] = {
        {{"exit\nrest\nmore"}, 1, 9}, {{"a\n", "b\nc\n"}, 2, 2}, {{"a\nb"}, 2, 0}, {{"a\n"}, 1, 0},
        {{"a\n", big}, 1, 0},  // the second piece was never read
    };
    for (const Case& c : cases) {
        ScriptedInput input(c.pieces);
        FlushCounter tied;
        {
            LineReader reader(input, tied);
            std::string_view line;
            for (int i = 0; i < c.lines_taken; ++i) ASSERT_TRUE(reader.read_line(line));
        }
        EXPECT_EQ(input.handed_back, c.handed_back) << c.pieces.front();
    }
}

}  // namespace
}  // namespace zep
