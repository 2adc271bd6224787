// The floor of the large-line benchmarks: the least that any program must do with its input. It
// reads all of standard input into one buffer and writes it back to standard output, unchanged,
// with plain system calls. From a regular file the buffer is sized once from the file's length;
// from a pipe it starts at 1 MiB and doubles, each read filling all the room that is left.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::size_t first_capacity() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        return static_cast<std::size_t>(status.st_size) + 1;  // one more byte sees the end at once
    }
    return kFirstCapacity;
}

}  // namespace

int main() {
    std::size_t capacity = first_capacity();
    std::size_t size = 0;
    auto* buffer = static_cast<char*>(std::malloc(capacity));
    if (buffer == nullptr) return 1;
    for (;;) {
        if (size == capacity) {
            capacity *= 2;
            auto* grown = static_cast<char*>(std::realloc(buffer, capacity));
            if (grown == nullptr) return 1;
            buffer = grown;
        }
        const ssize_t got = ::read(STDIN_FILENO, buffer + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 1;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    const bool written = write_all(buffer, size);
    std::free(buffer);
    return written ? 0 : 1;
}
