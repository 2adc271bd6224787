#pragma once
// The block steps of the legacy codec's fast passes in plain C++, for processors without SSE2:
// byte by byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "legacy/byte_classes.hpp"
#include "legacy/byte_survey.hpp"
#include "model/blank.hpp"
#include "model/force_inline.hpp"

namespace zep::legacy_blocks {

// The classes of the 64 bytes at `at`.
ZEP_FORCE_INLINE ByteClasses classify(const unsigned char* at) {
    ByteClasses classes{0, 0, 0};
    for (unsigned i = 0; i < block_size; ++i) {
        classes.digits |= std::uint64_t{is_digit(at[i])} << i;
        classes.ones |= std::uint64_t{at[i] == '1'} << i;
        classes.separators |= std::uint64_t{is_blank(at[i])} << i;
    }
    return classes;
}

// No block is surveyed apart from the rest: survey_bytes does every byte.
inline std::size_t survey_whole_blocks(std::string_view, unsigned char, ByteSurvey&) {
    return 0;
}

}  // namespace zep::legacy_blocks
