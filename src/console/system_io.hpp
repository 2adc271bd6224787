#pragma once
// The few calls to the operating system that the standard streams need: raw bytes in and out.

#include <cstddef>

namespace zep {

enum class StandardStream { Input, Output, Error };

// Puts the standard streams into the state the program relies on: bytes pass unchanged, and a
// write to a reader that has gone away fails instead of ending the process.
void prepare_standard_streams();

// Reads up to `capacity` bytes of standard input. Returns the count, 0 at the end of the input,
// or -1 when the read failed.
std::ptrdiff_t read_input(char* buffer, std::size_t capacity);

// Writes all of `bytes` to standard output or standard error. Returns false when it could not.
bool write_all(StandardStream stream, const char* bytes, std::size_t size);

}  // namespace zep
