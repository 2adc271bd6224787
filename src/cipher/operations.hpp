#pragma once
// The front door of the cipher, through which both front ends run an operation: the mode, the shift
// and the direction choose the codec and its move; texts long enough are split between two threads
// behind this door, which says nothing of how.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"
#include "platform/streams.hpp"

namespace zep {

// An operation in two steps, the way the front ends run it: `check_operation` reads the whole
// payload and decides success or the failure message; only after a successful check may
// `emit_operation` write the output, in pieces, to a sink. Nothing partial ever reaches the sink
// of a failing operation, because a failing operation is never emitted.
[[nodiscard]] Verdict check_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                      std::string_view payload);
void emit_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload,
                    ByteSink& sink);

// Check and emit into a string: the whole result at once, for callers that want it in memory.
[[nodiscard]] OperationResult execute_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                                std::string_view payload);

// Where the first fault of a payload lies that fails the operation with `error`: the byte offset of
// the first byte that is not well-formed UTF-8, of the first character or byte moved out of range,
// or of the first bad token. Nothing where no place gives the failure (a text without tokens).
[[nodiscard]] std::optional<std::size_t> locate_fault(OperationMode mode, std::int32_t shift, Direction direction,
                                                      std::string_view payload, std::string_view error);

// An operation over a text read from a source to its end, in memory of a few pieces whatever the
// text's size. Only checked bytes reach the sink, and all of them exactly when `verdict` is a
// success and `read` holds no fault; a failing text is still read to its end, so that its message is
// the one its whole gives. A sink whose writes fail throws out of it.
struct StreamedOperation {
    Verdict verdict;
    IoError read;                           // why the source failed; the verdict then means nothing
    std::optional<std::uint64_t> fault_at;  // as locate_fault gives it for the whole text
    std::string head;                       // the text's first bytes, up to four
};
[[nodiscard]] StreamedOperation stream_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                                 InputSource& source, ByteSink& sink);

class CheckAhead;

// A line, or a whole text, checked for an operation while it is still being read: passed to
// LineReader::read_line or WholeInput::read_all as its watcher, it begins on a long line before the line has all
// arrived; `verdict` then gives what check_operation gives for the whole line.
class LineCheck final : public LineWatcher {
public:
    LineCheck(OperationMode mode, std::int32_t shift, Direction direction);
    ~LineCheck();
    LineCheck(const LineCheck&) = delete;
    LineCheck& operator=(const LineCheck&) = delete;

    // The verdict on the whole line, whose first bytes are those the watcher saw.
    [[nodiscard]] Verdict verdict(std::string_view line);

private:
    void growing(std::string_view line_so_far) override;
    void moving() override;

    OperationMode mode_;
    std::int32_t shift_;
    Direction direction_;
    std::unique_ptr<CheckAhead> ahead_;  // from the first time the line outgrows one read
};

}  // namespace zep
