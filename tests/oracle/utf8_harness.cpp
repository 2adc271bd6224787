// Runs the program's UTF-8 decoder over a stream of byte sequences, for comparison with an
// independent decoder.
//
// Standard input: records, each one length byte followed by that many bytes.
// Standard output, one answer per record: the byte 0 when the sequence is rejected; or the byte 1,
// one byte with the number of code points, and each code point as four bytes, least significant
// first.
//
// Each record is also run through Encrypt with shift 0, which decodes it on the streaming path:
// that must succeed exactly when the decoder accepts, and return the bytes unchanged. Each
// disagreement is described on standard error, one line each, and makes the exit status 3.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/operations.hpp"
#include "model/code_point_shift.hpp"
#include "support/code_point_lists.hpp"
#include "texts/fixed_texts.hpp"

namespace {

void put_answer(std::string& out, bool accepted, const std::vector<std::uint32_t>& code_points) {
    out.push_back(accepted ? '\1' : '\0');
    if (!accepted) return;
    out.push_back(static_cast<char>(code_points.size()));
    for (const std::uint32_t code_point : code_points) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((code_point >> shift) & 0xFF));
    }
}

bool streaming_agrees(std::string_view record, bool accepted) {
    const zep::OperationResult result =
        zep::execute_operation(zep::OperationMode::Encrypt, 0, zep::Direction::Forward, record);
    if (accepted) return result.success && result.output == record;
    return !result.success && result.error == zep::messages::invalid_utf8;
}

std::string hex(std::string_view bytes) {
    std::string text;
    char digits[4];
    for (const char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

}  // namespace

int main() {
    std::string input;
    char buffer[1 << 16];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) input.append(buffer, count);

    std::string out;
    out.reserve(input.size() * 4);
    std::vector<std::uint32_t> code_points;
    bool streaming_disagreed = false;
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t length = static_cast<unsigned char>(input[at]);
        if (at + 1 + length > input.size()) {
            std::fprintf(stderr, "truncated record at offset %zu\n", at);
            return 2;
        }
        const std::string_view record(input.data() + at + 1, length);
        at += 1 + length;
        code_points.clear();
        const bool accepted = zep::decode_utf8(record, code_points).success;
        if (!streaming_agrees(record, accepted)) {
            std::fprintf(stderr, "%s: decode_utf8 %s it, Encrypt with shift 0 does not\n", hex(record).c_str(),
                         accepted ? "accepts" : "rejects");
            streaming_disagreed = true;
        }
        put_answer(out, accepted, code_points);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::ferror(stdout)) return 2;
    return streaming_disagreed ? 3 : 0;
}
