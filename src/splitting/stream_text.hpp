#pragma once
// A text that arrives in pieces, from a file or a pipe, run through a codec in memory that stays
// small whatever its size: each piece is checked up to the last place where the codec may cut it,
// that part is emitted only while everything before it has checked, and the rest waits for the next
// piece. After a failure the text is still checked to its end, without emitting, so that its
// verdict is the one a check of the whole text gives.

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/byte_sink.hpp"
#include "model/operation.hpp"
#include "platform/streams.hpp"
#include "splitting/split_text.hpp"

namespace zep {

struct StreamOutcome {
    Verdict verdict;                    // as check_split gives it for the whole text; its error lasts as the codec's
    IoError read;                       // why the source failed, with verdict then of no meaning
    std::uint64_t fault_at = no_place;  // where the fault that gives the verdict's error lies
    std::string head;                   // the text's first bytes, up to four

    static constexpr std::uint64_t no_place = ~std::uint64_t{0};
};

// Bytes of text taken at a time: small enough to stay in the cache from its read through its check
// to its emit. The output is written behind, on a helper thread, in blocks of the same size.
inline constexpr std::size_t stream_piece = std::size_t{1} << 20;

// Reads `source` to its end and emits the bytes checked into `sink`; a sink whose writes fail throws
// out of here. The sink has received the whole output exactly when the verdict is a success and the
// read did not fail. `piece` is for tests, which cut small texts.
[[nodiscard]] StreamOutcome stream_split(const SplitCodec& codec, std::int64_t delta, InputSource& source,
                                         ByteSink& sink, std::size_t piece = stream_piece);

}  // namespace zep
