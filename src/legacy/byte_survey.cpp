/*
 * Measures a text by letting the block step take a leading stretch, then folding the leftover
 * bytes into the same survey.
 */
#include "legacy/byte_survey.hpp"

#include <algorithm>
#include <cstdint>

#include "legacy/blocks.hpp"

namespace zep {
namespace {

void survey_rest(std::string_view text, unsigned char delta, ByteSurvey& survey) {
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        survey.lowest = std::min(survey.lowest, value);
        survey.highest = std::max(survey.highest, value);
        // The cast wraps the sum: 255 moved by 2 counts as 1, one digit, not nine for 257.
        survey.digits += binary_width(static_cast<unsigned char>(value + delta));
    }
}

}  // namespace

ByteSurvey survey_bytes(std::string_view text, unsigned char delta) {
    ByteSurvey survey;
    // Must run first: it may overwrite the fields that survey_rest only extends.
    const std::size_t whole = legacy_blocks::survey_whole_blocks(text, delta, survey);
    survey_rest(text.substr(whole), delta, survey);
    return survey;
}

}  // namespace zep
