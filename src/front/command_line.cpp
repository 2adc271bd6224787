/*
 * Turns the argument list into one operation and runs it. parse_arguments gathers the options into
 * local optionals, checks them together after the loop and only then fills the caller's structure.
 * run_command_line tells help, version and a real mistake apart by which fields of the returned
 * result are empty. A run that names a file goes on to run_with_files; otherwise the text is
 * checked in full before its result is emitted.
 */
#include "front/command_line.hpp"

#include <optional>
#include <string_view>

#include "front/file_runs.hpp"
#include "front/value_parsers.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

OperationResult argument_error(std::string_view message, std::string_view detail = {}) {
    std::string error(message);
    error += detail;
    return {false, {}, std::move(error)};
}

}  // namespace

OperationResult parse_arguments(int argc, const char* const argv[], ParsedArguments& parsed) {
    // The optionals record whether an option was given at all, which the defaults in
    // ParsedArguments could not show: "--shift 0" counts as given. A repeated option replaces its
    // earlier value.
    std::optional<OperationMode> mode;
    std::optional<std::int32_t> shift;
    std::optional<Direction> direction;
    std::optional<std::string> payload;
    bool payload_is_file = false;  // the payload names the file that holds the text
    std::optional<std::string> output;

    for (int i = 1; i < argc; ++i) {
        const std::string_view current = argv[i];
        // The argument after the option under examination, whatever it looks like.
        const auto read_value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            // Moving the loop's own index keeps the value from being examined as an option next:
            // "--shift -3" yields "-3", and "--text --help" takes "--help" as the text.
            return std::string_view(argv[++i]);
        };
        const auto missing_value = [&] { return argument_error(current, messages::missing_value); };
        if (current == "--mode") {
            const auto value = read_value();
            if (!value) return missing_value();
            mode = parse_mode(*value);
            if (!mode) return argument_error(messages::unsupported_mode);
        } else if (current == "--shift") {
            const auto value = read_value();
            if (!value) return missing_value();
            shift = parse_int_strict(*value);
            if (!shift) return argument_error(messages::shift_not_integer);
        } else if (current == "--direction") {
            const auto value = read_value();
            if (!value) return missing_value();
            direction = parse_direction(*value);
            if (!direction) return argument_error(messages::direction_not_sign);
        } else if (current == "--text" || current == "--input") {
            const auto value = read_value();
            if (!value) return missing_value();
            // The text options and --file share one payload, so the last one given wins: "--text a
            // --file b" reads file b and drops "a".
            payload.emplace(*value);
            payload_is_file = false;
        } else if (current == "--file") {
            const auto value = read_value();
            if (!value) return missing_value();
            payload.emplace(*value);
            payload_is_file = true;
        } else if (current == "--output") {
            const auto value = read_value();
            if (!value) return missing_value();
            output.emplace(*value);
        } else if (current == "--help" || current == "-h") {
            // Returns at once, so required options need not be present; a mistake earlier in the
            // list has already been reported by then.
            return {};
        } else if (current == "--version") {
            return {false, std::string(texts::version_line), {}};
        } else {
            return argument_error(messages::unknown_argument, current);
        }
    }

    // Checked only after the loop, so options may come in any order; whether a direction is needed
    // depends on the mode, which may be given last.
    if (!mode || !shift || !payload) return argument_error(messages::missing_required);
    if (mode_requires_direction(*mode) && !direction) return argument_error(messages::legacy_needs_direction);

    parsed.mode = *mode;
    parsed.shift = *shift;
    // Exactly one of file and text is left holding the payload; the other is cleared, so a
    // structure used before carries nothing over.
    if (payload_is_file) {
        parsed.file = std::move(*payload);
        parsed.text.clear();
    } else {
        parsed.text = std::move(*payload);
        parsed.file.reset();
    }
    parsed.output = std::move(output);
    if (direction) parsed.direction = *direction;
    return {true, {}, {}};
}

void print_usage(ByteSink& out) {
    out.put(texts::usage);
}

int run_command_line(int argc, const char* const argv[], ByteSink& out, ByteSink& err) {
    ParsedArguments parsed;
    const OperationResult parse_result = parse_arguments(argc, argv, parsed);
    // An empty error means help or version, which end with status 0. An argument error goes to
    // err, is followed by the usage on out, and ends with status 1.
    if (!parse_result.success) {
        if (!parse_result.error.empty()) {
            err.put(messages::argument_error_prefix);
            err.put(parse_result.error);
            err.put('\n');
        }
        if (!parse_result.output.empty()) {
            out.put(parse_result.output);
        } else {
            print_usage(out);
            if (parse_result.error.empty()) out.put(texts::usage_files);
        }
        return parse_result.error.empty() ? 0 : 1;
    }
    if (parsed.file || parsed.output) return run_with_files(parsed, out, err);

    const Verdict verdict = check_operation(parsed.mode, parsed.shift, parsed.direction, parsed.text);
    if (!verdict.ok()) {
        err.put(messages::execution_failed_prefix);
        err.put(verdict.error);
        err.put('\n');
        return 1;
    }
    emit_operation(parsed.mode, parsed.shift, parsed.direction, parsed.text, out);
    out.put('\n');
    return 0;
}

}  // namespace zep
