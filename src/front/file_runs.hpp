#pragma once
// The command line's runs with files: a text read from a file or from standard input to its end, a
// result written whole into a file or not at all.

#include "front/command_line.hpp"
#include "model/byte_sink.hpp"

namespace zep {

// Runs the operation of `parsed`, which names a file to read (`file`) or to write (`output`), or
// both; returns the exit status. A result from a file, or into one, is its exact bytes, with no
// line feed added. Each failure is told on `err` in one line (a failing operation's in two: its
// message and where in the file it failed); nothing is then written to `out`, and an output file is
// left as it was.
[[nodiscard]] int run_with_files(const ParsedArguments& parsed, ByteSink& out, ByteSink& err);

}  // namespace zep
