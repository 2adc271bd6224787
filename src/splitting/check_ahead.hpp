#pragma once
// A check that begins before its text has all arrived. While the rest of a long line is still being
// read, a helper thread checks the part already read, piece by piece, each piece ending where the
// codec allows a cut; at the end only what is left is checked, and the verdicts are joined into the
// one that a check of the whole text gives. Without threads or on one core, the reading thread
// checks each piece itself as it arrives, while its bytes are still in the cache, rather than all of
// them from memory at the end. A short text is checked at the end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "model/operation.hpp"
#include "splitting/split_text.hpp"

namespace zep {

class CheckAhead {
public:
    // `route` has a codec.
    explicit CheckAhead(const Route& route, const Tuning& tuning = {});
    // Lets the helper go: returns once it has stopped reading the text.
    ~CheckAhead();
    CheckAhead(const CheckAhead&) = delete;
    CheckAhead& operator=(const CheckAhead&) = delete;

    // The text so far. It only grows; the bytes offered stay unchanged, and in place until `hold`.
    void offer(std::string_view text_so_far) {
        if (helper_ != nullptr || text_so_far.size() >= start_at()) offer_ahead(text_so_far);
    }
    // The bytes offered are about to move: returns once the helper has stopped reading them. It reads
    // on from the next offer.
    void hold() {
        if (helper_ != nullptr) hold_helper();
    }
    // The verdict on the whole text, whose first bytes are those offered.
    [[nodiscard]] Verdict finish(std::string_view text) {
        if (helper_ != nullptr) return finish_ahead(text);
        if (here_.checked != 0) return finish_here(text);
        return check_split(codec_, text, delta_, tuning_);
    }

private:
    struct Helper;

    // A line a quarter as long as a text worth sharing is likely to grow into one, and the helper
    // starts then: one that started only once the line was long enough would begin that far behind.
    [[nodiscard]] std::size_t start_at() const { return tuning_.smallest / 4; }

    // What the reading thread has checked itself, where no helper could be had.
    struct Here {
        bool checking = false;    // from the first piece on, where the codec can be cut
        std::size_t checked = 0;  // the text up to here is checked...
        Verdict verdict;          // ...with this verdict
    };

    void offer_ahead(std::string_view text_so_far);
    void hold_helper();
    Verdict finish_ahead(std::string_view text);
    void let_go();
    void check_here(std::string_view text_so_far);
    Verdict finish_here(std::string_view text) const;

    const SplitCodec& codec_;
    std::int64_t delta_;
    Tuning tuning_;
    std::unique_ptr<Helper> helper_;  // started once the text is long enough to split
    Here here_;
};

}  // namespace zep
