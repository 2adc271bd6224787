#include "cipher/fault_places.hpp"

#include "model/blank.hpp"
#include "model/legacy_codec.hpp"
#include "model/utf8.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {

std::size_t locate_shift_fault(std::string_view text, std::int64_t delta, std::string_view error) {
    const bool malformed = error == messages::invalid_utf8;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code_point = 0;
        const std::size_t length = decode_sequence(bytes + at, text.size() - at, code_point);
        if (length == 0) {
            if (malformed) return at;
            ++at;  // a range fault is looked for among the well-formed characters only
            continue;
        }
        if (!malformed && !is_valid_shifted_code_point(static_cast<std::int64_t>(code_point) + delta)) return at;
        at += length;
    }
    return text.size();
}

std::size_t locate_encode_fault(std::string_view text, std::int64_t delta, std::string_view) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::int64_t moved = static_cast<unsigned char>(text[at]) + delta;
        if (moved < 0 || moved > 0xFF) return at;
    }
    return text.size();
}

std::size_t locate_decode_fault(std::string_view text, std::int64_t delta, std::string_view error) {
    // The first token that fails on its own fails the whole with its message.
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_blank(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() && !is_blank(static_cast<unsigned char>(text[end]))) ++end;
        if (end == at) break;
        if (check_legacy_decode(text.substr(at, end - at), delta).error == error) return at;
        at = end;
    }
    return text.size();
}

}  // namespace zep
