#pragma once
// The few calls to the operating system that the program needs: raw bytes in and out of the
// standard streams, what went wrong when they could not be moved, memory for large buffers, and
// the processors the program may use. One implementation per platform.

#include <cstddef>

namespace zep {

enum class StandardStream { Output, Error };

// Why a stream could not be read or written.
enum class IoFault {
    None,
    NotOpen,       // the descriptor is closed, or not open for this direction
    IsDirectory,   // standard input is a directory
    NoSpace,       // the device or the quota is full
    TooLarge,      // the file would exceed the size limit
    DeviceError,   // the device reported an error
    ReaderGone,    // the reading end of the pipe was closed
    NotFound,      // no such file, or a folder on its path is missing
    NoPermission,  // the file or its folder may not be read or written
    Other,         // anything else; `IoError::code` holds the system's number
};

struct IoError {
    IoFault fault = IoFault::None;
    int code = 0;  // the system's error number, for IoFault::Other
};

// Puts the console and the standard streams into the state the program relies on: console text is
// UTF-8 both ways, bytes pass unchanged, and a write to a reader that has gone away fails instead
// of ending the process, so that the program can end in its own way.
void prepare_standard_streams();

struct ReadResult {
    std::size_t count = 0;  // 0 at the end of the input, or on failure
    IoError error;
};

// Reads up to `capacity` bytes of standard input.
[[nodiscard]] ReadResult read_input(char* buffer, std::size_t capacity);

// How many bytes standard input is expected to bring: what is left of a regular file; for a stream
// of unknown length, as much as the system lends address space for cheaply (only what is written
// into it is ever backed by memory).
[[nodiscard]] std::size_t input_size_hint();

// Moves the position of standard input back by `count` bytes that were read but not used, so that
// the next reader of a seekable input starts with them. Does nothing where the input cannot seek.
void unread_input(std::size_t count);

// True when standard input and standard output are one and the same regular file or pipe (a FIFO
// opened both ways, or the two ends of one pipe): what the program writes would land in what it
// reads.
[[nodiscard]] bool input_is_output();

// True when both standard input and standard output are an interactive terminal.
[[nodiscard]] bool input_and_output_are_terminal();

// Memory for a buffer that may grow large, straight from the system where it can lend address
// space without backing it: only what is written into it is ever backed by memory, with large
// pages where the system has them. Null when the system refuses.
[[nodiscard]] char* allocate_large_buffer(std::size_t size);
// The same buffer at a larger size, its bytes kept; null when refused, the old buffer then intact.
[[nodiscard]] char* grow_large_buffer(char* buffer, std::size_t size, std::size_t new_size);
void release_large_buffer(char* buffer, std::size_t size);

// Address space for a buffer that may grow large, placed as `allocate_large_buffer` places it, of
// which no byte is usable yet: the system counts memory for it only as `commit_reserved_buffer`
// makes its start usable, so that a reservation waiting to fill holds no memory. Null when
// refused; released with `release_large_buffer`.
[[nodiscard]] char* reserve_large_buffer(std::size_t size);
// Makes at least the first `wanted` bytes of a reserved buffer usable, of which the first `usable`
// are already; returns how many are usable now, or 0 when the system refuses the memory.
[[nodiscard]] std::size_t commit_reserved_buffer(char* buffer, std::size_t size, std::size_t usable,
                                                 std::size_t wanted);
// The reserved buffer at a larger size, its first `usable` bytes moved there and still usable, the
// rest only reserved; null when refused, the old buffer then intact.
[[nodiscard]] char* grow_reserved_buffer(char* buffer, std::size_t size, std::size_t usable, std::size_t new_size);

// Writes all of `bytes` to standard output or standard error, waiting while a non-blocking stream
// is full.
[[nodiscard]] IoError write_all(StandardStream stream, const char* bytes, std::size_t size);

// How many processors this process may run on: those its affinity allows, which a container or
// `taskset` may hold to fewer than the machine has. At least 1.
[[nodiscard]] unsigned allowed_processors();

// Closes standard output after its last write. Some file systems (network and FUSE ones) report a
// write that failed only here.
[[nodiscard]] IoError close_output();

// What waiting for standard input found.
enum class InputWait {
    Ready,       // the input has something to hand over: bytes, its end or a failure
    InError,     // the input reports an error (a terminal hung up, say): a read that finds no byte failed
    ReaderGone,  // standard output is a pipe whose reader has gone
};

// Waits until standard input has something to hand over, or until standard output's reader has
// gone. Returns Ready at once where the system cannot wait for both.
[[nodiscard]] InputWait wait_for_input();

// True when standard output is a pipe whose reader has gone. Costs one system call; false where
// the system cannot tell without writing.
[[nodiscard]] bool output_reader_gone();

}  // namespace zep
