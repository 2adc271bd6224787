#include "splitting/check_ahead.hpp"

#include <algorithm>
#include <memory>

#if ZEP_THREADS
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

#include "splitting/helper_thread.hpp"
#endif

namespace zep {

namespace {

// The most that the helper checks at a time, so that it is never long behind what has arrived.
constexpr std::size_t ahead_piece = std::size_t{1} << 20;
// The least that the reading thread checks at a time, where it checks alone: a check has a cost to
// start, and a pipe may bring a few kilobytes at a time.
constexpr std::size_t least_here = std::size_t{64} << 10;
// How far back from the end of what has arrived a cut is looked for. A character or a token is far
// shorter; in damaged text with no place to cut there, the rest waits for the end.
constexpr std::size_t cut_lookback = 4096;

// The last place in the text so far where it may be cut, after `from`; `from` when there is none.
// The byte after a cut must have arrived, as the codec decides a cut by it.
std::size_t last_cut(const SplitCodec& codec, std::string_view text, std::size_t from) {
    if (text.size() < from + 2) return from;
    const std::size_t near = std::max(from + 1, text.size() - std::min(text.size(), cut_lookback));
    const std::size_t cut = codec.cut(text, near);
    return cut < text.size() ? cut : from;
}

}  // namespace

void CheckAhead::check_here(std::string_view text_so_far) {
    if (codec_.cut == nullptr) return;
    here_.checking = true;
    const std::size_t least = tuning_.piece != 0 ? tuning_.piece : least_here;
    if (text_so_far.size() - here_.checked < least + 1) return;
    const std::size_t end = last_cut(codec_, text_so_far, here_.checked);
    if (end == here_.checked) return;
    const Verdict found = codec_.check(text_so_far.substr(here_.checked, end - here_.checked), delta_);
    here_.verdict = here_.checked == 0 ? found : codec_.join(here_.verdict, found);
    here_.checked = end;
}

Verdict CheckAhead::finish_here(std::string_view text) const {
    return codec_.join(here_.verdict, codec_.check(text.substr(here_.checked), delta_));
}

#if ZEP_THREADS

// The helper thread and what it shares with the reading thread.
struct CheckAhead::Helper {
    Helper(const SplitCodec& its_codec, std::int64_t its_delta, std::size_t its_piece)
        : codec(its_codec), delta(its_delta), piece(its_piece) {}

    // Checks each piece that the reading thread lets it have, until it is stopped.
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || (text != nullptr && ready > checked); });
            if (stop) return;
            std::size_t end = ready;
            if (end - checked > piece) end = codec.cut({text, ready}, checked + piece);
            const std::string_view part(text + checked, end - checked);
            taken = end;
            busy = true;
            lock.unlock();
            const Verdict found = codec.check(part, delta);
            lock.lock();
            verdict = checked == 0 ? found : codec.join(verdict, found);
            checked = end;
            busy = false;
            changed.notify_all();
        }
    }

    // Waits until no piece is being checked; from then on the helper takes none while `text` is
    // null, or at all once stopped.
    void settle(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [&] { return !busy; });
    }

    const SplitCodec& codec;
    std::int64_t delta;
    std::size_t piece;  // the most checked at a time
    std::mutex mutex;
    std::condition_variable changed;
    const char* text = nullptr;  // where the text so far lies; null while its bytes move
    std::size_t ready = 0;       // the text up to here may be checked
    std::size_t checked = 0;     // the text up to here is checked...
    Verdict verdict;             // ...with this verdict
    std::size_t taken = 0;       // the end of the piece being checked, if any
    bool busy = false;
    bool stop = false;
    std::optional<HelperThread> thread;  // declared last: started after, and joined before, the rest goes
};

void CheckAhead::let_go() {
    {
        const std::lock_guard lock(helper_->mutex);
        helper_->stop = true;
    }
    helper_->changed.notify_all();
    helper_->thread->join();
    helper_.reset();
}

void CheckAhead::offer_ahead(std::string_view text_so_far) {
    if (helper_ == nullptr) {
        if (here_.checking) {
            check_here(text_so_far);
            return;
        }
        // Whether the line would be split once it is long enough; if not, this thread checks it.
        if (!splits(codec_, tuning_, tuning_.smallest)) {
            check_here(text_so_far);
            return;
        }
        auto helper = std::make_unique<Helper>(codec_, delta_, tuning_.piece != 0 ? tuning_.piece : ahead_piece);
        try {
            helper->thread.emplace([h = helper.get()] { h->run(); });
        } catch (const std::system_error&) {
            check_here(text_so_far);  // no thread to be had
            return;
        }
        helper_ = std::move(helper);
    }
    Helper& helper = *helper_;
    {
        const std::lock_guard lock(helper.mutex);
        helper.text = text_so_far.data();
        helper.ready = last_cut(helper.codec, text_so_far, helper.ready);
    }
    helper.changed.notify_all();
}

void CheckAhead::hold_helper() {
    std::unique_lock lock(helper_->mutex);
    helper_->text = nullptr;
    helper_->settle(lock);
}

Verdict CheckAhead::finish_ahead(std::string_view text) {
    Helper& helper = *helper_;
    std::unique_lock lock(helper.mutex);
    // What the helper has not taken yet, if it is a good part of a piece, is shared: the helper checks
    // on to about the middle, once it has ended the piece it may have, and this thread the rest.
    const std::size_t from = helper.busy ? helper.taken : helper.checked;
    std::size_t middle = from;
    if (text.size() - from >= helper.piece / 4 + 2) {
        const std::size_t cut = helper.codec.cut(text, from + (text.size() - from) / 2);
        if (cut < text.size()) middle = cut;
    }
    helper.text = text.data();
    helper.ready = middle;
    lock.unlock();
    helper.changed.notify_all();
    const Verdict rest = helper.codec.check(text.substr(middle), helper.delta);
    lock.lock();
    helper.changed.wait(lock, [&] { return helper.checked == middle && !helper.busy; });
    const Verdict verdict = middle == 0 ? rest : helper.codec.join(helper.verdict, rest);
    lock.unlock();
    // The helper's thread is free again for what comes next: emitting the text, most likely.
    let_go();
    return verdict;
}

#else

// Without threads there is never a helper.
struct CheckAhead::Helper {};

void CheckAhead::let_go() {}

void CheckAhead::offer_ahead(std::string_view text_so_far) {
    check_here(text_so_far);
}

void CheckAhead::hold_helper() {}

Verdict CheckAhead::finish_ahead(std::string_view text) {
    return check_split(codec_, text, delta_, tuning_);
}

#endif

CheckAhead::CheckAhead(const Route& route, const Tuning& tuning)
    : codec_(*route.codec), delta_(route.delta), tuning_(tuning) {}

CheckAhead::~CheckAhead() {
    if (helper_ != nullptr) let_go();
}

}  // namespace zep
