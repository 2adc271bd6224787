#pragma once
// The one-shot command-line front end.

#include <cstdint>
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
};

// Reads the options after argv[0]. Success fills `parsed`; a help request fails with an empty
// error; an argument error fails with its message. `parsed` is written only on success.
[[nodiscard]] OperationResult parse_arguments(int argc, const char* const argv[], ParsedArguments& parsed);

// Writes the usage text.
void print_usage(ByteSink& out);

// Runs one operation from the arguments and returns the exit status.
[[nodiscard]] int run_command_line(int argc, const char* const argv[], ByteSink& out, ByteSink& err);

}  // namespace zep
