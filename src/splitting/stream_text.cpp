#include "splitting/stream_text.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/system_io.hpp"
#include "splitting/write_behind.hpp"

namespace zep {
namespace {

// The text's bytes that have arrived and are not yet run: address space lent by the system, so that
// only the pages read into are ever backed by memory.
class Held {
public:
    explicit Held(std::size_t capacity) : bytes_(allocate_large_buffer(capacity)), capacity_(capacity) {
        if (bytes_ == nullptr) throw std::bad_alloc();
    }
    ~Held() { release_large_buffer(bytes_, capacity_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    [[nodiscard]] char* data() const { return bytes_; }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    void grow() {
        char* const grown = grow_large_buffer(bytes_, capacity_, capacity_ * 2);
        if (grown == nullptr) throw std::bad_alloc();
        bytes_ = grown;
        capacity_ *= 2;
    }

private:
    char* bytes_;
    std::size_t capacity_;
};

// The last place where a text that goes on after its end may be cut, so that what comes before it
// checks and emits as it does in the whole text; 0 when there is none. Cuts near the end are looked
// for first, then further back.
std::size_t last_cut(const SplitCodec& codec, std::string_view text) {
    if (codec.cut == nullptr || text.size() < 2) return 0;
    for (std::size_t back = 1;; back *= 4) {
        const std::size_t near = back < text.size() ? text.size() - back : 1;
        const std::size_t cut = codec.cut(text, near);
        if (cut < text.size()) return cut;
        if (near == 1) return 0;
    }
}

}  // namespace

StreamOutcome stream_split(const SplitCodec& codec, std::int64_t delta, InputSource& source, ByteSink& sink,
                           std::size_t piece) {
    StreamOutcome outcome;
    WriteBehind behind(sink, std::max<std::size_t>(piece, 1));
    Held held(2 * std::max<std::size_t>(piece, 1));
    std::size_t size = 0;    // bytes held
    std::uint64_t base = 0;  // where the first of them lies in the text
    bool first = true;       // no part run yet
    for (;;) {
        bool ended = false;
        while (size < held.capacity()) {
            const ReadResult got = source.read(held.data() + size, held.capacity() - size);
            if (got.count == 0) {
                if (got.error.fault != IoFault::None) {
                    outcome.read = got.error;
                    return outcome;
                }
                ended = true;
                break;
            }
            size += got.count;
        }
        // The first bytes, kept before they are dropped; those before `base` are kept already.
        const std::uint64_t head_end = std::min<std::uint64_t>(4, base + size);
        for (std::uint64_t at = outcome.head.size(); at < head_end; ++at) outcome.head += held.data()[at - base];

        const std::size_t part = ended ? size : last_cut(codec, {held.data(), size});
        if (!ended && part == 0) {
            // One character or token longer than all that is held: it waits for the rest.
            held.grow();
            continue;
        }
        // At the end, what is left is the last part; an empty one counts only as the whole text.
        if (part != 0 || first) {
            const std::string_view text(held.data(), part);
            const Verdict verdict = check_split(codec, text, delta);
            const Verdict before = outcome.verdict;
            outcome.verdict = first ? verdict : codec.join(before, verdict);
            if (!outcome.verdict.ok()) {
                if ((first || outcome.verdict.error != before.error) && verdict.error == outcome.verdict.error) {
                    const std::size_t at = codec.locate != nullptr ? codec.locate(text, delta, verdict.error) : part;
                    outcome.fault_at = at < part ? base + at : StreamOutcome::no_place;
                }
            } else {
                // Only a part without tokens fails and then joins into a success; it gave no output.
                const std::size_t so_far = first || !before.ok() ? 0 : before.output_size;
                if (so_far != 0 && verdict.output_size != 0) behind.put(codec.separator);
                emit_split(codec, text, delta, behind);
            }
            first = false;
        }
        if (ended) {
            behind.flush();
            return outcome;
        }
        std::memmove(held.data(), held.data() + part, size - part);
        size -= part;
        base += part;
    }
}

}  // namespace zep
