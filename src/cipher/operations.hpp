#pragma once
// The operation model shared by both front ends, and the dispatch from a mode to its codec.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/byte_sink.hpp"

namespace zep {

enum class OperationMode : std::int32_t { Encrypt = 0, Decrypt = 1, LegacyEncrypt = 2, LegacyDecrypt = 3 };

enum class Direction : std::int32_t { Forward = 0, Backward = 1 };

// A successful result has an empty `error`; a failed one has an empty `output` and one fixed message.
struct OperationResult {
    bool success = false;
    std::string output;
    std::string error;
};

// The outcome of checking an operation before any of its output is produced.
struct Verdict {
    std::string_view error;       // empty when the operation will succeed
    std::size_t output_size = 0;  // exact size of the output, valid on success

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// The signed move that `shift` makes in `direction`: up for Forward, down for Backward. Computed
// in 64 bits, so that no 32-bit shift overflows in either direction.
[[nodiscard]] constexpr std::int64_t shift_delta(std::int32_t shift, Direction direction) {
    return direction == Direction::Backward ? -static_cast<std::int64_t>(shift) : static_cast<std::int64_t>(shift);
}

// True exactly for the two legacy modes, which need an explicit direction.
[[nodiscard]] bool mode_requires_direction(OperationMode mode);

// How a large text is shared out between two cores (two_cores.hpp). The defaults suit the program;
// tests share small texts.
struct Sharing {
    std::size_t smallest = std::size_t{4} << 20;  // shorter texts run on one core
    std::size_t piece = 0;                        // bytes emitted, or checked ahead, at a time; 0: the default
    bool even_on_one_core = false;
};

// An operation in two steps, the way the front ends run it: `check_operation` reads the whole
// payload and decides success or the failure message; only after a successful check may
// `emit_operation` write the output, in pieces, to a sink. Nothing partial ever reaches the sink
// of a failing operation, because a failing operation is never emitted.
[[nodiscard]] Verdict check_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                      std::string_view payload, const Sharing& sharing = {});
void emit_operation(OperationMode mode, std::int32_t shift, Direction direction, std::string_view payload,
                    ByteSink& sink, const Sharing& sharing = {});

// Check and emit into a string: the whole result at once, for callers that want it in memory.
[[nodiscard]] OperationResult execute_operation(OperationMode mode, std::int32_t shift, Direction direction,
                                                std::string_view payload, const Sharing& sharing = {});

namespace messages {
inline constexpr std::string_view unknown_mode = "未知操作模式。";
}  // namespace messages

}  // namespace zep
