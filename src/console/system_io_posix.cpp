#include "console/system_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zep {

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

}  // namespace zep
