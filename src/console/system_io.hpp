#pragma once
// The few calls to the operating system that the standard streams need: raw bytes in and out.

#include <cstddef>
#include <string_view>

namespace zep {

enum class StandardStream { Input, Output, Error };

// Puts the standard streams into the state the program relies on: bytes pass unchanged, and a
// write to a reader that has gone away fails instead of ending the process.
void prepare_standard_streams();

// Reads up to `capacity` bytes of standard input. Returns the count, 0 at the end of the input,
// or -1 when the read failed.
std::ptrdiff_t read_input(char* buffer, std::size_t capacity);

// When standard input is a regular file, maps what is left of it into memory and moves the file
// position behind it, so that later reads continue after the mapping. Returns an empty view when
// the input cannot be mapped. The mapping lasts until `unmap_input`.
std::string_view map_input();
void unmap_input(std::string_view mapping);

// Hints about a part of the mapped input: load it now, in one go; or give its memory back, as it
// will not be looked at again. The pages that `release` gives back are the whole pages before
// `start + size`, from the one holding `start` on.
void load_mapped_input(const char* start, std::size_t size);
void release_mapped_input(const char* start, std::size_t size);

// Asks the system to back a large buffer with large pages where it can; only a hint.
void advise_large_buffer(void* start, std::size_t size);

// Writes all of `bytes` to standard output or standard error. Returns false when it could not.
bool write_all(StandardStream stream, const char* bytes, std::size_t size);

}  // namespace zep
