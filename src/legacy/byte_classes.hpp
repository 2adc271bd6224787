#pragma once
// What the block steps of the legacy codec's fast passes share, whichever instructions they use
// (blocks.hpp): the size of a block and the classes of its bytes.

#include <cstddef>
#include <cstdint>

namespace zep::legacy_blocks {

inline constexpr std::size_t block_size = 64;

inline bool is_digit(unsigned char byte) {
    return (byte & 0xFE) == '0';
}

// One bit per byte of a block, lowest bit first.
struct ByteClasses {
    std::uint64_t digits;
    std::uint64_t ones;
    std::uint64_t separators;
};

}  // namespace zep::legacy_blocks
