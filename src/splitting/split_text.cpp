#include "splitting/split_text.hpp"

#if ZEP_THREADS
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_io.hpp"
#include "splitting/helper_thread.hpp"
#endif

namespace zep {

#if ZEP_THREADS
namespace {

// How long a thread watches for its turn before it sleeps: a few times what writing a piece takes.
constexpr auto watch_time = std::chrono::microseconds(500);

// What the program said of the processors it may use; 0 until then.
std::atomic<unsigned> processors_told = 0;

// The memory where each piece is emitted and waits for its turn: a slot for each thread, side by side
// in one block that the system backs with large pages where it has them. Two slots of 1 MiB then lie
// in the one large page that is touched, two of 2 MiB in two; either way each large page costs one
// fault on its first use. Small pages cost one each, which on some machines is about as much as
// emitting into them.
class PieceSlots {
public:
    explicit PieceSlots(std::size_t slot_size) : slot_size_(slot_size), block_(allocate_large_buffer(block_size())) {}
    ~PieceSlots() { release_large_buffer(block_, block_size()); }
    PieceSlots(const PieceSlots&) = delete;
    PieceSlots& operator=(const PieceSlots&) = delete;

    // Slot 0 or 1; null when the system refused the block.
    [[nodiscard]] char* slot(std::size_t k) const { return block_ != nullptr ? block_ + k * slot_size_ : nullptr; }
    [[nodiscard]] std::size_t slot_size() const { return block_ != nullptr ? slot_size_ : 0; }

private:
    // The smallest buffer that allocate_large_buffer places and advises for large pages.
    static constexpr std::size_t smallest_block = std::size_t{4} << 20;

    [[nodiscard]] std::size_t block_size() const { return std::max(smallest_block, 2 * slot_size_); }

    std::size_t slot_size_;
    char* block_;
};

// Where a piece is emitted and waits for its turn: in its thread's slot, or, once a piece outgrows
// that, in memory of its own. It is never cleared, so only the pages written are ever touched, and
// they serve the next piece again.
class PieceBuffer final : public ByteSink {
public:
    PieceBuffer(const PieceSlots& slots, std::size_t k) : bytes_(slots.slot(k)), capacity_(slots.slot_size()) {
        cursor_ = bytes_;
        limit_ = bytes_ + capacity_;
    }
    ~PieceBuffer() {
        if (owned_) release_large_buffer(bytes_, capacity_);
    }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

    [[nodiscard]] std::string_view view() const { return {bytes_, used()}; }
    void clear() { cursor_ = bytes_; }

private:
    void make_room(std::size_t n) override {
        const std::size_t keep = used();
        const std::size_t capacity = std::max(keep + n, capacity_ * 2);
        char* const grown = owned_ ? grow_large_buffer(bytes_, capacity_, capacity) : allocate_large_buffer(capacity);
        if (grown == nullptr) throw std::bad_alloc();
        if (!owned_ && keep != 0) std::memcpy(grown, bytes_, keep);
        owned_ = true;
        bytes_ = grown;
        capacity_ = capacity;
        cursor_ = bytes_ + keep;
        limit_ = bytes_ + capacity;
    }
    [[nodiscard]] std::size_t used() const { return static_cast<std::size_t>(cursor_ - bytes_); }

    char* bytes_;
    std::size_t capacity_;
    bool owned_ = false;  // the memory is the buffer's own, not a slot
};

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

// Emits the pieces of a text in order, on two threads that run the same loop: each takes the next
// piece, emits it into its own buffer, and writes it from there in one call when its turn comes,
// when every piece before it is written, from its own cache. Writing is the one part that cannot
// overlap, so a thread that waits for its turn holds a piece that is ready. A piece emitted straight
// into the sink would go out in as many writes as the sink's buffer makes of it, each a system
// call; that was slower, also for the pieces taken in their turn.
class Pipeline {
public:
    Pipeline(const SplitCodec& codec, std::string_view text, std::int64_t delta, std::size_t piece, ByteSink& sink)
        : codec_(codec), text_(text), delta_(delta), bounds_(piece_bounds(codec, text, piece)), sink_(sink) {}

    // The helper's share of the work; a failure ends the run and reaches the calling thread.
    void help(PieceBuffer& buffer) noexcept {
        try {
            work(buffer);
        } catch (...) {
            finish([&] {
                failure_ = std::current_exception();
                stop_ = true;
            });
        }
    }

    // The calling thread's share, and then the end of the helper's: returns when every piece is
    // written, or throws what failed.
    void run(PieceBuffer& buffer) {
        work(buffer);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || written_ == pieces(); });
        if (failure_) std::rethrow_exception(failure_);
    }

    // Lets the helper go, wherever the run stands.
    void stop() {
        finish([&] { stop_ = true; });
    }

private:
    void work(PieceBuffer& buffer) {
        for (;;) {
            std::size_t k = 0;
            {
                const std::lock_guard lock(mutex_);
                if (stop_ || next_ == pieces()) return;
                k = next_++;
            }
            buffer.clear();
            if (k != 0) buffer.put(codec_.separator);
            codec_.emit(piece(k), delta_, buffer);
            if (!wait_for_turn(k)) return;
            sink_.put_in_place(buffer.view());
            finish([&] { written_ = k + 1; });
        }
    }

    // Waits until every piece before piece k is written; false when the run stops first. The other
    // thread is writing the piece before, which takes about as long as making one, and a thread put
    // to sleep takes a good part of that to wake up again: so it watches for its turn a while before
    // it sleeps.
    bool wait_for_turn(std::size_t k) {
        const auto until = std::chrono::steady_clock::now() + watch_time;
        while (written_.load(std::memory_order_acquire) != k && !stop_.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > until) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || written_ == k; });
                break;
            }
            // Lets the other thread run where both share one processor.
            std::this_thread::yield();
        }
        return !stop_.load(std::memory_order_acquire);
    }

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
    ByteSink& sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Changed under the mutex, and watched without it.
    std::size_t next_ = 0;                  // the first piece that nobody has taken
    std::atomic<std::size_t> written_ = 0;  // the pieces written to the sink
    std::atomic<bool> stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace

void use_processors(unsigned count) {
    processors_told.store(count, std::memory_order_relaxed);
}

bool splits(const SplitCodec& codec, const Tuning& tuning, std::size_t size) {
    // A process held to one processor gains nothing from a second thread, and pays for it.
    static const unsigned allowed = allowed_processors();
    const unsigned told = processors_told.load(std::memory_order_relaxed);
    const bool two_processors = (told != 0 ? told : allowed) >= 2;
    return codec.cut != nullptr && size >= 2 && size >= tuning.smallest &&
           (two_processors || tuning.even_on_one_processor);
}

Verdict check_split(const SplitCodec& codec, std::string_view text, std::int64_t delta, const Tuning& tuning) {
    if (!splits(codec, tuning, text.size())) return codec.check(text, delta);
    const std::size_t cut = codec.cut(text, text.size() / 2);
    if (cut >= text.size()) return codec.check(text, delta);
    Verdict second;
    std::optional<HelperThread> helper;
    try {
        helper.emplace([&] { second = codec.check(text.substr(cut), delta); });
    } catch (const std::system_error&) {
        return codec.check(text, delta);
    }
    const Verdict first = codec.check(text.substr(0, cut), delta);
    helper->join();
    return codec.join(first, second);
}

void emit_split(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink,
                const Tuning& tuning) {
    if (!splits(codec, tuning, text.size())) return codec.emit(text, delta, sink);
    const std::size_t piece = tuning.piece != 0 ? tuning.piece : codec.piece;
    Pipeline pipeline(codec, text, delta, piece, sink);
    const PieceSlots slots(codec.piece_room);
    PieceBuffer mine(slots, 0), helpers(slots, 1);
    std::optional<HelperThread> helper;
    try {
        helper.emplace([&] { pipeline.help(helpers); });
    } catch (const std::system_error&) {
        return codec.emit(text, delta, sink);
    }
    // Declared after the helper, so that it lets the helper go before the helper is joined, also
    // when the sink fails.
    const struct Release {
        Pipeline& pipeline;
        ~Release() { pipeline.stop(); }
    } release{pipeline};
    pipeline.run(mine);
}

#else

void use_processors(unsigned) {}

bool splits(const SplitCodec&, const Tuning&, std::size_t) {
    return false;
}

Verdict check_split(const SplitCodec& codec, std::string_view text, std::int64_t delta, const Tuning&) {
    return codec.check(text, delta);
}

void emit_split(const SplitCodec& codec, std::string_view text, std::int64_t delta, ByteSink& sink, const Tuning&) {
    codec.emit(text, delta, sink);
}

#endif

}  // namespace zep
