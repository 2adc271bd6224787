// The interactive menu on random standard input.
//
// Input: one byte that sets how many bytes each read of the input hands over (bits 0-2) and whether
// the input ends in a failed read instead of a plain end (bit 3); the rest is standard input. The
// menu's output is compared with a model of the dialogue built from its rules alone, so anything
// else that it writes, or a wrong outcome, is a finding; and so is any byte after the last line
// that the dialogue took that is not handed back to the input for the next reader.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cipher/operations.hpp"
#include "front/menu.hpp"
#include "front/value_parsers.hpp"
#include "fuzz_support.hpp"
#include "model/byte_sink.hpp"
#include "platform/streams.hpp"

namespace {

using zep::Direction;
using zep::OperationMode;

// Standard input held in memory, handed over a few bytes per read, that takes back what the
// reader did not use, as a seekable file does.
class MemoryInput final : public zep::InputSource {
public:
    MemoryInput(std::string_view bytes, std::size_t per_read, bool ends_in_failure)
        : bytes_(bytes), per_read_(per_read), ends_in_failure_(ends_in_failure) {}

    zep::ReadResult read(char* buffer, std::size_t capacity) override {
        FUZZ_CHECK(capacity > 0);
        FUZZ_CHECK(!finished_);  // nobody reads again after the end was reported
        if (position_ == bytes_.size()) {
            finished_ = true;
            if (ends_in_failure_) return {0, {zep::IoFault::DeviceError, 5}};
            return {};
        }
        const std::size_t count = std::min({capacity, per_read_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return {count, {}};
    }

    void unread(std::size_t count) override {
        FUZZ_CHECK(count <= position_);
        position_ -= count;
    }

    // Where the next reader would start.
    std::size_t position() const { return position_; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    std::size_t per_read_;
    bool ends_in_failure_;
    bool finished_ = false;
};

// Line reading as the dialogue's rules describe it: a line ends at a line feed, which is not part
// of it; a last line without one still counts and leaves the end of the input noticed, unless the
// input ends in a failed read, which may have cut it off; a read that finds no byte at all fails.
class ModelLines {
public:
    ModelLines(std::string_view bytes, bool ends_in_failure)
        : all_(bytes), rest_(bytes), ends_in_failure_(ends_in_failure) {}

    std::optional<std::string_view> read() {
        if (rest_.empty()) {
            good_ = false;
            return std::nullopt;
        }
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            good_ = false;
            if (ends_in_failure_) return std::nullopt;
            return std::exchange(rest_, {});
        }
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }

    bool good() const { return good_; }
    // How many bytes the lines read so far took, their line feeds included.
    std::size_t taken() const { return all_.size() - rest_.size(); }

private:
    std::string_view all_;
    std::string_view rest_;
    bool ends_in_failure_;
    bool good_ = true;
};

// What the dialogue writes for this input, and whether it ends on an exit word.
bool model_dialogue(ModelLines& lines, std::string& out) {
    out += "欢迎使用ZEP加密程序[v0.5.0]。\n\n可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n";
    for (;;) {
        out += "\n请输入命令: ";
        const std::optional<std::string_view> line = lines.read();
        if (!line) return false;
        const std::string_view command = zep::trim(*line);
        if (command.empty()) {
            out += "命令不能为空。\n";
            continue;
        }
        if (command == "退出" || command == "exit") {
            out += "已退出。\n";
            return true;
        }
        const std::optional<OperationMode> mode = zep::parse_mode(command);
        if (!mode) {
            out += "不支持的命令。\n";
            continue;
        }
        out += "请输入位移量: ";
        const std::optional<std::string_view> shift_line = lines.read();
        const std::optional<std::int32_t> shift = shift_line ? zep::parse_int_strict(*shift_line) : std::nullopt;
        if (!shift) {
            out += "位移量必须是合法整数。\n";
            if (!lines.good()) return false;
            continue;
        }
        Direction direction = Direction::Forward;
        if (*mode == OperationMode::LegacyEncrypt || *mode == OperationMode::LegacyDecrypt) {
            out += "请输入方向（+ 或 -）: ";
            const std::optional<std::string_view> direction_line = lines.read();
            const std::optional<Direction> parsed =
                direction_line ? zep::parse_direction(*direction_line) : std::nullopt;
            if (!parsed) {
                out += "方向只能输入 + 或 -。\n";
                if (!lines.good()) return false;
                continue;
            }
            direction = *parsed;
        }
        out += *mode == OperationMode::LegacyDecrypt ? "请输入空格分隔的二进制内容: " : "请输入文本: ";
        const std::optional<std::string_view> payload = lines.read();
        if (!payload) return false;
        const zep::OperationResult result = zep::execute_operation(*mode, *shift, direction, *payload);
        out += result.success ? "结果: " + result.output : "错误: " + result.error;
        out += '\n';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    static constexpr std::size_t read_sizes[] = {1, 2, 3, 7, 16, 100, 4096, 1 << 20};
    const std::uint8_t settings = input.byte();
    const std::string_view stdin_bytes = input.rest();

    MemoryInput source(stdin_bytes, read_sizes[settings & 7], (settings & 8) != 0);
    zep::StringSink out;
    bool exited = false;
    {
        zep::LineReader reader(source, out);
        exited = zep::run_menu(reader, out);
    }
    const std::string written = out.take();

    std::string expected;
    ModelLines lines(stdin_bytes, (settings & 8) != 0);
    const bool expected_exit = model_dialogue(lines, expected);
    FUZZ_CHECK(written == expected);
    FUZZ_CHECK(exited == expected_exit);
    FUZZ_CHECK(source.position() == lines.taken());
    return 0;
}
