#pragma once
// A large text on two cores: the text is cut where its codec allows, its parts are checked at the
// same time and emitted at the same time, and what they give is put together in order, exactly as
// one core would have made it. Where the program is built without threads, or the machine has one
// core, everything runs on the calling thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/operations.hpp"

namespace zep {

// The steps of one codec, and how its texts may be cut.
struct SplitCodec {
    Verdict (*check)(std::string_view text, std::int64_t delta);
    void (*emit)(std::string_view text, std::int64_t delta, ByteSink& sink);
    // The first place at or after `near` (0 < near < text.size()) where the text may be cut so that
    // both parts check and emit as the whole does; text.size() when there is none. Used for texts
    // that are not checked yet, too. Null for a codec that always runs on one core.
    std::size_t (*cut)(std::string_view text, std::size_t near);
    // The verdict on a text from those on its two parts, in order.
    Verdict (*join)(const Verdict& first, const Verdict& second);
    // Bytes of input emitted at a time: each piece is emitted into memory and written from there.
    std::size_t piece;
    // The memory set aside for a piece's output: room for that of most pieces (one whose output is
    // larger finds more). 1 or 2 MiB, as that is what a large page holds.
    std::size_t piece_room;
    // What stands between the outputs of two parts in the output of the whole: the verdicts' join
    // counts it, and the emit of each part but the first begins with it.
    std::string_view separator{};
};

// The codec of an operation and the move it makes (operations.cpp); no codec for a value outside
// the modes.
struct Plan {
    const SplitCodec* codec;
    std::int64_t delta;
};
[[nodiscard]] Plan plan_of(OperationMode mode, std::int32_t shift, Direction direction);

// The processors that texts may be shared among. Until told, the machine's count; the program sets
// it once at start-up from the processors that it may run on, and 0 goes back to the machine's.
void use_processors(unsigned count);

// Whether a text of `size` bytes is shared out between two cores: one long enough, with a codec that
// can be cut, on a build with threads and two processors to use (or, for tests, even on one).
[[nodiscard]] bool shares(const SplitCodec& codec, const Sharing& sharing, std::size_t size);

[[nodiscard]] Verdict check_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta,
                                         const Sharing& sharing);
void emit_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink,
                       const Sharing& sharing);

}  // namespace zep
