#pragma once
// The one-shot command-line front end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cipher/operations.hpp"
#include "model/byte_sink.hpp"

namespace zep {

struct ParsedArguments {
    OperationMode mode = OperationMode::Encrypt;
    Direction direction = Direction::Forward;
    std::int32_t shift = 0;
    std::string text;
    std::optional<std::string> file;    // the text is this file's bytes, "-" standard input's
    std::optional<std::string> output;  // the result goes to this file
};

// Reads the options after argv[0]. Success fills `parsed`; a help request fails with an empty
// error and an empty output, a version request with the version line as its output; an argument
// error fails with its message. `parsed` is written only on success.
[[nodiscard]] OperationResult parse_arguments(int argc, const char* const argv[], ParsedArguments& parsed);

// Writes the usage text.
void print_usage(ByteSink& out);

// Runs one operation from the arguments and returns the exit status.
[[nodiscard]] int run_command_line(int argc, const char* const argv[], ByteSink& out, ByteSink& err);

}  // namespace zep
