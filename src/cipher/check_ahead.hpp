#pragma once
// A check that begins before its text has all arrived. While the rest of a long line is still being
// read, a helper thread checks the part already read, piece by piece, each piece ending where the
// codec allows a cut; at the end only what is left is checked, and the verdicts are joined into the
// one that a check of the whole text gives. Without threads or on one core, the reading thread
// checks each piece itself as it arrives, while its bytes are still in the cache, rather than all of
// them from memory at the end. A short text is checked at the end.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/operations.hpp"
#include "cipher/two_cores.hpp"

namespace zep {

class CheckAhead {
public:
    CheckAhead(OperationMode mode, std::int32_t shift, Direction direction, const Sharing& sharing = {})
        : mode_(mode), shift_(shift), direction_(direction), sharing_(sharing) {}
    // Lets the helper go: returns once it has stopped reading the text.
    ~CheckAhead() {
        if (helper_ != nullptr) let_go();
    }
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
        return check_operation(mode_, shift_, direction_, text, sharing_);
    }

private:
    struct Helper;

    // A line a quarter as long as a text worth sharing is likely to grow into one, and the helper
    // starts then: one that started only once the line was long enough would begin that far behind.
    [[nodiscard]] std::size_t start_at() const { return sharing_.smallest / 4; }

    // What the reading thread has checked itself, where no helper could be had.
    struct Here {
        const SplitCodec* codec = nullptr;  // null until the first piece, and where there is no cut
        std::int64_t delta = 0;
        std::size_t checked = 0;  // the text up to here is checked...
        Verdict verdict;          // ...with this verdict
    };

    void offer_ahead(std::string_view text_so_far);
    void hold_helper();
    Verdict finish_ahead(std::string_view text);
    void let_go();
    void check_here(std::string_view text_so_far);
    Verdict finish_here(std::string_view text) const;

    OperationMode mode_;
    std::int32_t shift_;
    Direction direction_;
    Sharing sharing_;
    Helper* helper_ = nullptr;  // started once the text is long enough to share; owned
    Here here_;
};

}  // namespace zep
