#pragma once
// A check that begins before its text has all arrived. While the rest of a long line is still being
// read, a helper thread checks the part already read, piece by piece, each piece ending where the
// codec allows a cut; at the end only what is left is checked, and the verdicts are joined into the
// one that a check of the whole text gives. Without threads, on one core, or for a short text, the
// whole text is checked at the end.

#include <cstdint>
#include <memory>
#include <string_view>

#include "cipher/operations.hpp"
#include "cipher/two_cores.hpp"

namespace zep {

class CheckAhead {
public:
    CheckAhead(OperationMode mode, std::int32_t shift, Direction direction, const Sharing& sharing = {});
    // Lets the helper go: returns once it has stopped reading the text.
    ~CheckAhead();
    CheckAhead(const CheckAhead&) = delete;
    CheckAhead& operator=(const CheckAhead&) = delete;

    // The text so far. It only grows; the bytes offered stay unchanged, and in place until `hold`.
    void offer(std::string_view text_so_far);
    // The bytes offered are about to move: returns once the helper has stopped reading them. It reads
    // on from the next offer.
    void hold();
    // The verdict on the whole text, whose first bytes are those offered.
    [[nodiscard]] Verdict finish(std::string_view text);

private:
    struct Helper;

    Plan plan_;
    Sharing sharing_;
    std::unique_ptr<Helper> helper_;  // started once the text is long enough to share
};

}  // namespace zep
