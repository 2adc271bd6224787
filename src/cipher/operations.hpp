#pragma once
// The front door of the cipher, through which both front ends run an operation: the mode, the shift
// and the direction choose the codec and its move; texts long enough are split between two threads
// behind this door, which says nothing of how.

#include <cstdint>
#include <memory>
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

class CheckAhead;

// A line checked for an operation while it is still being read: passed to LineReader::read_line as
// its watcher, it begins on a long line before the line has all arrived; `verdict` then gives what
// check_operation gives for the whole line.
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
