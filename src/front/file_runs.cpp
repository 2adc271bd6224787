/*
 * Runs an operation whose text comes from a file or standard input, whose result goes into a file,
 * or both. run_with_files opens the input and picks one of two paths: run_to_output holds the
 * whole text and emits only after a good verdict, while run_into_file writes to a target that is
 * committed as the last step. Both return an exit status and describe failures through the tell
 * functions. An early return from run_into_file skips the commit.
 */
#include "front/file_runs.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "cipher/operations.hpp"
#include "platform/fault_report.hpp"
#include "platform/files.hpp"
#include "platform/streams.hpp"
#include "platform/whole_input.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

constexpr std::string_view standard_input_name = "-";

// "what“path”: reason。"; standard input has no path to name.
void tell(ByteSink& err, std::string_view what, const std::string* path, IoError error,
          std::string_view reason_instead = {}) {
    err.put(what);
    if (path != nullptr) {
        err.put(messages::path_open_quote);
        err.put(*path);
        err.put(messages::path_close_quote);
    }
    err.put(": ");
    if (reason_instead.empty()) {
        put_reason(err, error);
    } else {
        err.put(reason_instead);
    }
    err.put("。\n");
}

void tell_read_failure(ByteSink& err, const ParsedArguments& parsed, IoError error) {
    if (*parsed.file == standard_input_name) return tell(err, messages::cannot_read_input, nullptr, error);
    tell(err, messages::cannot_read_file, &*parsed.file, error);
}

// Today's line for a failed operation, and for a text from a file the line that says where.
void tell_failure(ByteSink& err, std::string_view error, std::optional<std::uint64_t> fault_at, std::string_view head) {
    err.put(messages::execution_failed_prefix);
    err.put(error);
    err.put('\n');
    // Without a position the message stands alone, as for a text given directly on the command
    // line.
    if (!fault_at) return;
    err.put(messages::location_prefix);
    err.put(std::to_string(*fault_at));
    // The explanation is chosen by comparing the message text itself, and whatever matches none of
    // the three falls through to the bad token wording. A new kind of failure needs its own branch
    // here.
    if (error == messages::invalid_utf8) {
        err.put(messages::at_invalid_utf8);
        // These are the two UTF-16 byte order marks. A head of FF FE 41 00 selects the UTF-16
        // advice; a head shorter than two bytes cannot match, and the size test keeps the indexing
        // in range.
        const bool utf16 =
            head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'));
        err.put(utf16 ? messages::utf16_file : messages::save_as_utf8);
    } else if (error == messages::code_point_out_of_range) {
        err.put(messages::at_code_point_out_of_range);
    } else if (error == messages::legacy_encode_out_of_range) {
        err.put(messages::at_byte_out_of_range);
    } else {
        err.put(messages::at_bad_token);
    }
    err.put('\n');
}

// The whole text held, checked while it arrives, and emitted to `out` only once it is known good.
int run_to_output(const ParsedArguments& parsed, InputSource& source, ByteSink& out, ByteSink& err) {
    WholeInput whole(source);
    LineCheck check(parsed.mode, parsed.shift, parsed.direction);
    // The check is handed to the reader so that it sees the text during reading; the verdict is
    // asked for only after the read has succeeded.
    if (!whole.read_all(&check)) {
        tell_read_failure(err, parsed, whole.error());
        return 1;
    }
    const std::string_view text = whole.text();
    const Verdict verdict = check.verdict(text);
    if (!verdict.ok()) {
        // The position is looked up only after a failure, so a good text does not pay for the
        // search. Taking the first four bytes also works for a shorter or empty text, since substr
        // shortens the count.
        const std::optional<std::size_t> at =
            locate_fault(parsed.mode, parsed.shift, parsed.direction, text, verdict.error);
        tell_failure(err, verdict.error, at ? std::optional<std::uint64_t>(*at) : std::nullopt, text.substr(0, 4));
        return 1;
    }
    emit_operation(parsed.mode, parsed.shift, parsed.direction, text, out);
    return 0;
}

// The result into the file `parsed.output`: streamed from `source` where there is one, else from
// the text given. An input file is let go before the output replaces what may be the same file.
int run_into_file(const ParsedArguments& parsed, InputSource* source, InputFile* file, ByteSink& err) {
    const std::string& path = *parsed.output;
    OutputFile target(path);
    // A "not found" fault gets its own reason: the output file need not exist beforehand, so it is
    // the folder that is missing.
    if (const IoError error = target.error(); error.fault != IoFault::None) {
        tell(err, messages::cannot_create_file, &path, error,
             error.fault == IoFault::NotFound ? messages::reason_folder_missing : std::string_view{});
        return 1;
    }
    // Failed writes into the target arrive here as exceptions, from whichever branch is emitting,
    // whereas creating and committing the target report through a returned IoError.
    try {
        if (source != nullptr && !target.replaces()) {
            // A device or a pipe takes what it is given at once: the whole result is held first.
            if (const int status = run_to_output(parsed, *source, target, err); status != 0) return status;
        } else if (source != nullptr) {
            // Here the result goes into the target while the input is still being read, before the
            // verdict is known. That is why both tests below must come before the commit. The read
            // fault is tested first, as a text cut short by it says nothing about the whole.
            const StreamedOperation run =
                stream_operation(parsed.mode, parsed.shift, parsed.direction, *source, target);
            if (run.read.fault != IoFault::None) {
                tell_read_failure(err, parsed, run.read);
                return 1;
            }
            if (!run.verdict.ok()) {
                tell_failure(err, run.verdict.error, run.fault_at, run.head);
                return 1;
            }
        } else {
            const Verdict verdict = check_operation(parsed.mode, parsed.shift, parsed.direction, parsed.text);
            if (!verdict.ok()) {
                tell_failure(err, verdict.error, std::nullopt, {});
                return 1;
            }
            emit_operation(parsed.mode, parsed.shift, parsed.direction, parsed.text, target);
        }
    } catch (const FileWriteFailure& failure) {
        tell(err, messages::cannot_write_file, &path, failure.error);
        return 1;
    }
    // The source points at this same object, so nothing may read from it after this line. The
    // pointer is null for standard input and for a text from the arguments.
    if (file != nullptr) file->close();
    if (const IoError error = target.commit(); error.fault != IoFault::None) {
        tell(err, messages::cannot_write_file, &path, error);
        return 1;
    }
    return 0;
}

}  // namespace

int run_with_files(const ParsedArguments& parsed, ByteSink& out, ByteSink& err) {
    // Both possible inputs live in this function because source only points at one of them and
    // must stay valid through the whole run. It stays null when the text came from the arguments.
    StandardInput standard_input;
    std::optional<InputFile> file;
    InputSource* source = nullptr;
    if (parsed.file) {
        if (*parsed.file == standard_input_name) {
            source = &standard_input;
        } else {
            file.emplace(*parsed.file);
            if (const IoError error = file->error(); error.fault != IoFault::None) {
                tell(err, messages::cannot_open_file, &*parsed.file, error);
                return 1;
            }
            source = &*file;
        }
    }
    if (parsed.output) return run_into_file(parsed, source, file ? &*file : nullptr, err);
    // The dereference relies on the caller having named a file or an output: with no output, a
    // file was given and source is set. run_command_line makes this call only in those cases.
    return run_to_output(parsed, *source, out, err);
}

}  // namespace zep
