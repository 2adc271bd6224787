#pragma once
// Splitting a large text: the text is cut where its codec allows, its parts are checked at the same
// time on two threads and emitted at the same time, and what they give is put together in order,
// exactly as one thread would have made it. Where the program is built without threads, or the
// process may run on one processor only, everything runs on the calling thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"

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
    // In a text whose check fails with `error`, the offset of the first byte of the first character,
    // byte or token that gives it; text.size() where no place gives it (a text without tokens).
    // Null where nothing tells places apart.
    std::size_t (*locate)(std::string_view text, std::int64_t delta, std::string_view error) = nullptr;
};

// A codec and the move it makes: what an operation comes to once its mode, shift and direction are
// known. No codec for a value outside the modes.
struct Route {
    const SplitCodec* codec;
    std::int64_t delta;
};

// When and how finely texts are split. The defaults suit the program; tests split small texts.
struct Tuning {
    std::size_t smallest = std::size_t{4} << 20;  // shorter texts run on one thread
    std::size_t piece = 0;                        // bytes emitted, or checked ahead, at a time; 0: the codec's
    bool even_on_one_processor = false;           // split where only one processor may run them
};

// The processors that texts may be split among: until told, those that the process may run on (a
// container or `taskset` may allow fewer than the machine has); 0 goes back to those.
void use_processors(unsigned count);

// Whether a text of `size` bytes is split: one long enough, with a codec that can be cut, on a build
// with threads and two processors to use (or, for tests, even on one).
[[nodiscard]] bool splits(const SplitCodec& codec, const Tuning& tuning, std::size_t size);

[[nodiscard]] Verdict check_split(const SplitCodec& codec, std::string_view text, std::int64_t delta,
                                  const Tuning& tuning = {});
void emit_split(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink,
                const Tuning& tuning = {});

}  // namespace zep
