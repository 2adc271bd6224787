#include "console/system_io.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif

namespace zep {

#ifdef _WIN32

namespace {
int descriptor(StandardStream stream) {
    return stream == StandardStream::Input ? 0 : stream == StandardStream::Output ? 1 : 2;
}
}  // namespace

void prepare_standard_streams() {
    // Binary mode: no CR LF translation, and a 0x1A byte is data, not the end of the input.
    for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

std::ptrdiff_t read_input(char* buffer, std::size_t capacity) {
    const unsigned request = capacity > 0x40000000u ? 0x40000000u : static_cast<unsigned>(capacity);
    const int count = _read(0, buffer, request);
    return count;
}

bool write_all(StandardStream stream, const char* bytes, std::size_t size) {
    const int fd = descriptor(stream);
    while (size != 0) {
        const unsigned request = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        const int written = _write(fd, bytes, request);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

#else

namespace {
int descriptor(StandardStream stream) {
    return stream == StandardStream::Input    ? STDIN_FILENO
           : stream == StandardStream::Output ? STDOUT_FILENO
                                              : STDERR_FILENO;
}
}  // namespace

void prepare_standard_streams() {
    // A reader that has gone away makes writes fail; the run goes on and keeps its exit status.
    std::signal(SIGPIPE, SIG_IGN);
}

std::ptrdiff_t read_input(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool write_all(StandardStream stream, const char* bytes, std::size_t size) {
    const int fd = descriptor(stream);
    while (size != 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

#endif

}  // namespace zep
