// The command line on random argument vectors.
//
// Input: the arguments after the program's name, separated by NUL bytes. An argument of one byte
// from 0x01 to 0x14 stands for a word the parser knows, so that meaningful vectors come quickly.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front/command_line.hpp"
#include "front/value_parsers.hpp"
#include "fuzz_support.hpp"
#include "model/byte_sink.hpp"
#include "texts/fixed_texts.hpp"

namespace {

using zep::OperationResult;
using zep::ParsedArguments;

// The order is part of the input format: byte n stands for the word at index n - 1, so 0x01 gives
// --mode and 0x17 gives --output. A word inserted anywhere but at the end changes the meaning of
// inputs already saved.
constexpr std::string_view known_words[] = {
    "--mode",         "--shift", "--direction", "--text",  "--input",         "--help",         "-h",
    "加密",           "encrypt", "解密",        "decrypt", "兼容加密",        "legacy-encrypt", "兼容解密",
    "legacy-decrypt", "+",       "-",           "3",       "1001011 1101000", "Hello",          "--version",
    "--file",         "--output"};

// Cuts at each NUL, so no argument holds one and c_str() later passes it whole. "a\0\0b" gives
// "a", "" and "b", while a NUL at the very end adds no empty argument after it. Bytes beyond the
// 64th argument are ignored.
std::vector<std::string> split_arguments(std::string_view bytes) {
    std::vector<std::string> arguments;
    constexpr std::size_t most = 64;
    while (!bytes.empty() && arguments.size() < most) {
        // Without a further NUL, find returns npos and the minimum turns it into the rest of the
        // input.
        const std::size_t end = std::min(bytes.find('\0'), bytes.size());
        std::string argument(bytes.substr(0, end));
        // A single byte outside the table, such as 'x', stays a literal argument.
        if (argument.size() == 1 && argument[0] >= 1 &&
            static_cast<std::size_t>(argument[0]) <= std::size(known_words)) {
            argument = known_words[argument[0] - 1];
        }
        arguments.push_back(std::move(argument));
        // Steps over the NUL as well. The last argument may have none, and remove_prefix must not
        // be asked for more than is left.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return arguments;
}

// Values the parser never produces, so that any write to the record shows.
ParsedArguments sentinel() {
    ParsedArguments parsed;
    parsed.mode = static_cast<zep::OperationMode>(0x5A5A);
    parsed.direction = static_cast<zep::Direction>(0x3C3C);
    parsed.shift = -0x2468ACE;
    parsed.text = "\xFF untouched \xFE";
    return parsed;
}

// Compares file and output too. The sentinel leaves both at their defaults, so a rejected parse
// must not have set them either.
bool same(const ParsedArguments& a, const ParsedArguments& b) {
    return a.mode == b.mode && a.direction == b.direction && a.shift == b.shift && a.text == b.text &&
           a.file == b.file && a.output == b.output;
}

bool contains(const std::vector<std::string>& arguments, std::string_view value) {
    return std::find(arguments.begin(), arguments.end(), value) != arguments.end();
}

// The fixed argument messages, and the two that name an argument as typed.
bool is_argument_message(std::string_view error, const std::vector<std::string>& arguments) {
    static constexpr std::string_view fixed[] = {
        "--mode 缺少参数值。",      "不支持的 mode。",          "--shift 缺少参数值。",
        "--shift 必须是合法整数。", "--direction 缺少参数值。", "--direction 只能是 + 或 -。",
        "--text 缺少参数值。",      "--input 缺少参数值。",     "--file 缺少参数值。",
        "--output 缺少参数值。",    "缺少必需参数。",           "legacy 模式必须提供 --direction。"};
    if (std::find(std::begin(fixed), std::end(fixed), error) != std::end(fixed)) return true;
    constexpr std::string_view unknown = "未知参数: ";
    // What follows the prefix must equal one whole argument: "未知参数: --foo" passes only if "--foo"
    // was given.
    return error.starts_with(unknown) && contains(arguments, error.substr(unknown.size()));
}

std::string usage() {
    zep::StringSink sink;
    zep::print_usage(sink);
    return sink.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = split_arguments({reinterpret_cast<const char*>(data), size});
    // The pointers borrow from `arguments`, which must stay unchanged for as long as argv is used.
    std::vector<const char*> argv{"main"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // Taken before the null pointer is appended, so that argv[argc] is null, as main receives it.
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    ParsedArguments parsed = sentinel();
    const OperationResult result = zep::parse_arguments(argc, argv.data(), parsed);
    // Only a version request has an output: the version line.
    const bool version = !result.output.empty();
    FUZZ_CHECK(!version || (result.output == zep::texts::version_line && contains(arguments, "--version")));
    if (!result.success) {
        // A parse that does not succeed leaves the caller's record untouched, help and version
        // requests included.
        FUZZ_CHECK(same(parsed, sentinel()));
        FUZZ_CHECK(result.error.empty() || is_argument_message(result.error, arguments));
    } else {
        FUZZ_CHECK(result.error.empty());
        // The range also catches a mode never written, since the sentinel's 0x5A5A lies outside
        // it.
        FUZZ_CHECK(static_cast<int>(parsed.mode) >= 0 && static_cast<int>(parsed.mode) <= 3);
        // The text comes from one source: with a file named, text must have been cleared of the
        // sentinel; otherwise it is an argument exactly as typed.
        FUZZ_CHECK(parsed.file ? parsed.text.empty() && contains(arguments, *parsed.file)
                               : contains(arguments, parsed.text));
        FUZZ_CHECK(!parsed.output || contains(arguments, *parsed.output));
        const bool has_direction =
            parsed.direction == zep::Direction::Forward || parsed.direction == zep::Direction::Backward;
        // A direction may be missing only where the mode does not need one, and one that is set
        // must have been asked for, not filled in as a default.
        FUZZ_CHECK(has_direction || !zep::mode_requires_direction(parsed.mode));
        FUZZ_CHECK(!has_direction || contains(arguments, "--direction"));
    }

    // The whole run writes exactly what its outcome calls for, to the right stream. Runs that read or
    // write files are the file suite's (tests/files): here they would touch the disk.
    if (result.success && (parsed.file || parsed.output)) return 0;
    zep::StringSink out;
    zep::StringSink err;
    // Parses the same argv afresh, so the result above predicts what this run must do.
    const int status = zep::run_command_line(argc, argv.data(), out, err);
    const std::string written = out.take();
    const std::string complained = err.take();
    if (!result.success) {
        // Three outcomes share this branch. Version and help carry no error, return 0 and leave
        // the error stream empty; help alone adds the part on files. A real error returns 1, with
        // the short usage on the output stream and the message on the error stream.
        const std::string help = usage() + std::string(zep::texts::usage_files);
        FUZZ_CHECK(written == (version                ? std::string(zep::texts::version_line)
                               : result.error.empty() ? help
                                                      : usage()));
        FUZZ_CHECK(status == (result.error.empty() ? 0 : 1));
        FUZZ_CHECK(complained == (result.error.empty() ? "" : "参数错误: " + result.error + "\n"));
        return 0;
    }
    // The operation called directly on the parsed record is the reference. The command line adds
    // only a line feed, so an empty result is written as "\n"; a failed operation must leave the
    // output stream empty.
    const OperationResult operation = zep::execute_operation(parsed.mode, parsed.shift, parsed.direction, parsed.text);
    if (operation.success) {
        FUZZ_CHECK(status == 0 && written == operation.output + "\n" && complained.empty());
    } else {
        FUZZ_CHECK(status == 1 && written.empty() && complained == "执行失败: " + operation.error + "\n");
    }
    return 0;
}
