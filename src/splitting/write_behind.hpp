#pragma once
// Output written behind the work on a helper thread: what a codec emits gathers in a few blocks of
// fixed size, and while the caller emits into the next one the helper hands a full one on to the
// real sink. Writing into a file in memory costs the system about twice what checking and emitting
// the same bytes costs, so the two overlap. Where the program has no threads, or may use one
// processor only, the bytes go straight to the sink.

#include <cstddef>
#include <memory>

#include "model/byte_sink.hpp"

namespace zep {

class WriteBehind final : public ByteSink {
public:
    WriteBehind(ByteSink& sink, std::size_t block);
    // Lets the helper go once it has written what it holds; what is still being gathered is dropped.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Hands everything on to the sink and returns once it is written; rethrows what a write threw.
    void flush() override;

private:
    void make_room(std::size_t n) override;

    struct Blocks;

    ByteSink& sink_;
    std::unique_ptr<Blocks> blocks_;  // null where the bytes go straight to the sink
};

}  // namespace zep
