#pragma once
// Which codec runs an operation, and the move it makes: the cipher's own table, for the front door
// and for tests that run the codecs split in ways of their choosing.

#include <cstdint>

#include "model/operation.hpp"
#include "splitting/split_text.hpp"

namespace zep {

// Encrypt always moves up and Decrypt always down, whatever the direction; the legacy modes move
// in the caller's direction to encrypt and the opposite way to decrypt, so that one direction
// serves both. No codec for a value outside the modes.
[[nodiscard]] Route route_of(OperationMode mode, std::int32_t shift, Direction direction);

}  // namespace zep
