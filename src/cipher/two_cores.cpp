#include "cipher/two_cores.hpp"

#if ZEP_THREADS
#include <array>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#endif

namespace zep {

#if ZEP_THREADS
namespace {

bool shares(const Sharing& sharing, std::size_t size) {
    static const bool two_cores = std::thread::hardware_concurrency() >= 2;
    return size >= 2 && size >= sharing.smallest && (two_cores || sharing.even_on_one_core);
}

// Where the text is cut into pieces of about `piece` bytes: 0 first, the end of the text last.
std::vector<std::size_t> piece_bounds(const SplitCodec& codec, std::string_view text, std::size_t piece) {
    std::vector<std::size_t> bounds{0};
    while (text.size() - bounds.back() > piece) {
        const std::size_t cut = codec.cut(text, bounds.back() + piece);
        if (cut >= text.size()) break;
        bounds.push_back(cut);
    }
    bounds.push_back(text.size());
    return bounds;
}

// Emits the pieces of a text in order. The calling thread passes each piece to the sink in turn,
// emitting it straight into the sink when the helper has not taken it yet; the helper emits the
// pieces ahead of it into buffers of its own, a few at most.
class Pipeline {
public:
    Pipeline(const SplitCodec& codec, std::string_view text, std::int64_t delta, std::size_t piece)
        : codec_(codec), text_(text), delta_(delta), bounds_(piece_bounds(codec, text, piece)) {
        for (Slot& slot : slots_) slot.buffer.emplace(piece);
    }

    // The helper's side, until every piece is taken or the run stops.
    void help() {
        try {
            for (;;) {
                std::size_t k = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stop_ || next_ == pieces() || next_ < written_ + slots; });
                    if (stop_ || next_ == pieces()) return;
                    k = next_++;
                }
                Slot& slot = slots_[k % slots];
                slot.buffer->clear();
                codec_.emit(piece(k), delta_, *slot.buffer);
                finish([&] { slot.holds = k; });
            }
        } catch (...) {
            finish([&] { failure_ = std::current_exception(); });
        }
    }

    // The calling thread's side: every piece, in order, into the sink.
    void run(ByteSink& sink) {
        for (std::size_t k = 0; k < pieces(); ++k) {
            if (k != 0) sink.put(codec_.separator);
            bool mine = false;
            {
                std::unique_lock lock(mutex_);
                mine = next_ == k;
                if (mine) {
                    ++next_;
                } else {
                    changed_.wait(lock, [&] { return failure_ || slots_[k % slots].holds == k; });
                    if (failure_) std::rethrow_exception(failure_);
                }
            }
            if (mine) {
                codec_.emit(piece(k), delta_, sink);
            } else {
                sink.put_in_place(slots_[k % slots].buffer->view());
            }
            finish([&] { written_ = k + 1; });
        }
    }

    // Lets the helper go, wherever the run stands.
    void stop() {
        finish([&] { stop_ = true; });
    }

private:
    static constexpr std::size_t slots = 3;
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    struct Slot {
        std::optional<StringSink> buffer;
        std::size_t holds = none;  // the piece in the buffer, once it is all there
    };

    [[nodiscard]] std::size_t pieces() const { return bounds_.size() - 1; }
    [[nodiscard]] std::string_view piece(std::size_t k) const {
        return text_.substr(bounds_[k], bounds_[k + 1] - bounds_[k]);
    }

    template <typename Change>
    void finish(Change change) {
        {
            const std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    const SplitCodec& codec_;
    std::string_view text_;
    std::int64_t delta_;
    std::vector<std::size_t> bounds_;
    std::array<Slot, slots> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;     // the first piece that nobody has taken
    std::size_t written_ = 0;  // the pieces passed to the sink
    bool stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace

Verdict check_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta, const Sharing& sharing) {
    if (!shares(sharing, text.size())) return codec.check(text, delta);
    const std::size_t cut = codec.cut(text, text.size() / 2);
    if (cut >= text.size()) return codec.check(text, delta);
    Verdict second;
    std::jthread helper;
    try {
        helper = std::jthread([&] { second = codec.check(text.substr(cut), delta); });
    } catch (const std::system_error&) {
        return codec.check(text, delta);
    }
    const Verdict first = codec.check(text.substr(0, cut), delta);
    helper.join();
    return codec.join(first, second);
}

void emit_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink,
                       const Sharing& sharing) {
    if (!shares(sharing, text.size())) return codec.emit(text, delta, sink);
    Pipeline pipeline(codec, text, delta, sharing.piece != 0 ? sharing.piece : codec.piece);
    std::jthread helper;
    try {
        helper = std::jthread([&] { pipeline.help(); });
    } catch (const std::system_error&) {
        return codec.emit(text, delta, sink);
    }
    // Declared after the helper, so that it lets the helper go before the helper is joined, also
    // when the sink fails.
    const struct Release {
        Pipeline& pipeline;
        ~Release() { pipeline.stop(); }
    } release{pipeline};
    pipeline.run(sink);
}

#else

Verdict check_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta, const Sharing&) {
    return codec.check(text, delta);
}

void emit_on_two_cores(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink,
                       const Sharing&) {
    codec.emit(text, delta, sink);
}

#endif

}  // namespace zep
