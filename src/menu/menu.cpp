/*
 * Drives a dialogue that asks for a command word, a shift, a direction where the mode needs one,
 * and a text. The text is offered to a CheckAhead while it is still being read, and emit_operation
 * writes a result only after that check's verdict is good. A refused value leads back to the
 * command prompt, while an exit word or a failed read ends the loop, which the standard-input
 * wrapper turns into an exit status.
 */
#include "menu/menu.hpp"

#include <string_view>

#include "cipher/check_ahead.hpp"
#include "console/fault_report.hpp"
#include "value_parsers.hpp"
#include "version.hpp"

namespace zep {
namespace {

constexpr std::string_view banner =
    "欢迎使用ZEP加密程序[v" ZEP_VERSION "]。\n\n可用命令: 加密, 解密, 兼容加密, 兼容解密, 退出\n";

void say(ByteSink& out, std::string_view message) {
    out.put(message);
    out.put('\n');
}

bool is_exit_word(std::string_view command) {
    return command == "退出" || command == "exit";
}

std::string_view text_prompt(OperationMode mode) {
    return mode == OperationMode::LegacyDecrypt ? "请输入空格分隔的二进制内容: " : "请输入文本: ";
}

// Checks a long text while the rest of it is still being read.
class CheckWhileReading final : public LineWatcher {
public:
    // Holds a reference, so the check must outlive the watcher; run_menu declares the check first
    // and it is destroyed last.
    explicit CheckWhileReading(CheckAhead& check) : check_(check) {}
    void growing(std::string_view line_so_far) override { check_.offer(line_so_far); }
    void moving() override { check_.hold(); }

private:
    CheckAhead& check_;
};

}  // namespace

std::optional<std::int32_t> prompt_shift(LineReader& in, ByteSink& out) {
    out.put("请输入位移量: ");
    std::string_view line;
    if (!in.read_line(line)) return std::nullopt;
    return parse_int_strict(line);
}

std::optional<Direction> prompt_direction(LineReader& in, ByteSink& out) {
    out.put("请输入方向（+ 或 -）: ");
    std::string_view line;
    if (!in.read_line(line)) return std::nullopt;
    return parse_direction(line);
}

bool run_menu(LineReader& in, ByteSink& out) {
    out.put(banner);
    for (;;) {
        out.put("\n请输入命令: ");
        std::string_view line;
        if (!in.read_line(line)) return false;
        // The word tests below compare exactly, so blanks must go first: " exit " still leaves the
        // dialogue.
        const std::string_view command = trim(line);
        if (command.empty()) {
            say(out, "命令不能为空。");
            continue;
        }
        if (is_exit_word(command)) {
            say(out, "已退出。");
            return true;
        }
        const std::optional<OperationMode> mode = parse_mode(command);
        if (!mode) {
            say(out, "不支持的命令。");
            continue;
        }

        // After a refused value the dialogue starts over, unless the input is already exhausted.
        const std::optional<std::int32_t> shift = prompt_shift(in, out);
        if (!shift) {
            say(out, "位移量必须是合法整数。");
            // A failed read and a line such as "abc" both arrive here as nullopt, and the reader's
            // state tells them apart. Without this test an ended input would be shown another
            // command prompt.
            if (!in.good()) return false;
            continue;
        }
        // Stays Forward for modes that ask for no direction, since the check and the emitter take
        // one regardless.
        Direction direction = Direction::Forward;
        if (mode_requires_direction(*mode)) {
            const std::optional<Direction> parsed_direction = prompt_direction(in, out);
            if (!parsed_direction) {
                say(out, "方向只能输入 + 或 -。");
                if (!in.good()) return false;
                continue;
            }
            direction = *parsed_direction;
        }

        out.put(text_prompt(*mode));
        CheckAhead check(*mode, *shift, direction);
        CheckWhileReading watcher(check);
        // Unlike the command, the text is not trimmed here: blanks around it are passed on as
        // read.
        std::string_view payload;
        if (!in.read_line(payload, &watcher)) return false;

        // Large results are written straight through, once the whole text is known to succeed.
        const Verdict verdict = check.finish(payload);
        if (verdict.ok()) {
            out.put("结果: ");
            // The verdict covers these exact arguments, so they must match what the check was
            // given.
            emit_operation(*mode, *shift, direction, payload, out);
            out.put('\n');
        } else {
            out.put("错误: ");
            say(out, verdict.error);
        }
    }
}

int run_menu_on_standard_input(ByteSink& out) {
    // The banner alone would be read back in as a command, and so on without end.
    if (input_is_output()) {
        report(messages::input_is_output);
        return 1;
    }
    StandardInput input;
    LineReader in(input, out);
    if (run_menu(in, out)) return 0;
    // run_menu returns false both at the end of input and on a read error; only the error gets a
    // report, but both exit with 1.
    if (in.error().fault != IoFault::None) {
        out.flush();
        report(messages::cannot_read_input, in.error());
    } else if (input_and_output_are_terminal()) {
        out.put('\n');
    }
    return 1;
}

}  // namespace zep
