#pragma once
// The operation model that every layer speaks: the four modes, the two directions, what an
// operation gives, and the verdict of its check.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
[[nodiscard]] constexpr bool mode_requires_direction(OperationMode mode) {
    return mode == OperationMode::LegacyEncrypt || mode == OperationMode::LegacyDecrypt;
}

}  // namespace zep
