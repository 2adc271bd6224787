/*
 * Holds a dialogue that asks for a command, a shift, a direction where the mode needs one, and a
 * text, then prints the result or the error and starts again. A refused answer returns to the
 * command prompt, while the end of the input leaves the loop. run_menu reports only whether an
 * exit word was met; run_menu_on_standard_input sets up the reader and turns that into an exit
 * status and any closing message.
 */
#include "front/menu.hpp"

#include <string_view>

#include "front/value_parsers.hpp"
#include "platform/fault_report.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

void say(ByteSink& out, std::string_view message) {
    out.put(message);
    out.put('\n');
}

bool is_exit_word(std::string_view command) {
    return command == texts::exit_word || command == texts::exit_word_english;
}

std::string_view text_prompt(OperationMode mode) {
    return mode == OperationMode::LegacyDecrypt ? texts::tokens_prompt : texts::text_prompt;
}

}  // namespace

std::optional<std::int32_t> prompt_shift(LineReader& in, ByteSink& out) {
    out.put(texts::shift_prompt);
    std::string_view line;
    // An unreadable line and an invalid value both come back as nothing; run_menu asks the
    // reader's good() to tell whether going on makes sense.
    if (!in.read_line(line)) return std::nullopt;
    return parse_int_strict(line);
}

std::optional<Direction> prompt_direction(LineReader& in, ByteSink& out) {
    out.put(texts::direction_prompt);
    std::string_view line;
    if (!in.read_line(line)) return std::nullopt;
    return parse_direction(line);
}

bool run_menu(LineReader& in, ByteSink& out) {
    out.put(texts::banner);
    for (;;) {
        out.put(texts::command_prompt);
        std::string_view line;
        if (!in.read_line(line)) return false;
        const std::string_view command = trim(line);
        if (command.empty()) {
            say(out, texts::empty_command);
            continue;
        }
        if (is_exit_word(command)) {
            say(out, texts::exited);
            return true;
        }
        // The mode is a value of its own, so nothing of the command line is needed once the next
        // prompt reads another line.
        const std::optional<OperationMode> mode = parse_mode(command);
        if (!mode) {
            say(out, texts::unsupported_command);
            continue;
        }

        // After a refused value the dialogue starts over, unless the input is already exhausted.
        const std::optional<std::int32_t> shift = prompt_shift(in, out);
        if (!shift) {
            say(out, texts::shift_refused);
            if (!in.good()) return false;
            continue;
        }
        // Stays Forward for the modes that ask for no direction.
        Direction direction = Direction::Forward;
        if (mode_requires_direction(*mode)) {
            const std::optional<Direction> parsed_direction = prompt_direction(in, out);
            if (!parsed_direction) {
                say(out, texts::direction_refused);
                if (!in.good()) return false;
                continue;
            }
            direction = *parsed_direction;
        }

        out.put(text_prompt(*mode));
        // Built anew for each text, once all three settings are known, because the reader is given
        // it along with the line. Unlike the command, the payload is not trimmed: blanks around it
        // belong to the text.
        LineCheck check(*mode, *shift, direction);
        std::string_view payload;
        if (!in.read_line(payload, &check)) return false;

        // Large results are written straight through, once the whole text is known to succeed.
        const Verdict verdict = check.verdict(payload);
        if (verdict.ok()) {
            out.put(texts::result_prefix);
            emit_operation(*mode, *shift, direction, payload, out);
            out.put('\n');
        } else {
            // A failed operation is part of the dialogue: it is told on out, and the loop goes on.
            out.put(texts::error_prefix);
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
    // Declared after the input it reads from, so it is destroyed first.
    LineReader in(input, out);
    if (run_menu(in, out)) return 0;
    if (in.error().fault != IoFault::None) {
        // Pushes out the pending prompts first, so that they appear ahead of the failure message.
        out.flush();
        report(messages::cannot_read_input, in.error());
    } else if (input_and_output_are_terminal()) {
        out.put('\n');
    }
    return 1;
}

}  // namespace zep
