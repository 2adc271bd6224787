// The floor of the large-line benchmarks: the least that any program must do with its input. It
// reads all of standard input into one buffer and writes it back to standard output, unchanged,
// with plain system calls. It gets the same help from the system that the program under test may
// use: the buffer is a mapping of its own, placed on a huge-page boundary and spanning whole huge
// pages, advised to use them, grown by moving its pages (mremap), and a pipe on standard input is
// asked for a 1 MiB buffer. From a regular file the
// buffer is sized once from the file's length; from a pipe it starts at 2 MiB and doubles, each
// read filling all the room that is left.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kFirstCapacity = std::size_t{2} << 20;
constexpr int kPipeSize = 1 << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

// The first capacity, and for a pipe a larger pipe buffer (a hint the system may refuse).
std::size_t prepare_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) return kFirstCapacity;
    if (S_ISFIFO(status.st_mode)) ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, kPipeSize);
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        // One more byte sees the end at once; whole huge pages.
        return (static_cast<std::size_t>(status.st_size) + kHugePage) & ~(kHugePage - 1);
    }
    return kFirstCapacity;
}

// A mapping of `size` bytes (whole huge pages) that starts on a huge-page boundary.
void* map_aligned(std::size_t size) {
    void* const mapping = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return mapping;
    char* const start = static_cast<char*>(mapping);
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (aligned + size != start + size + kHugePage) {
        ::munmap(aligned + size, static_cast<std::size_t>(start + size + kHugePage - (aligned + size)));
    }
    return aligned;
}

char* advised(void* mapping, std::size_t size) {
    if (mapping == MAP_FAILED) return nullptr;
    ::madvise(mapping, size, MADV_HUGEPAGE);
    return static_cast<char*>(mapping);
}

}  // namespace

int main() {
    std::size_t capacity = prepare_input();
    std::size_t size = 0;
    char* buffer = advised(map_aligned(capacity), capacity);
    if (buffer == nullptr) return 1;
    for (;;) {
        if (size == capacity) {
            buffer = advised(::mremap(buffer, capacity, capacity * 2, MREMAP_MAYMOVE), capacity * 2);
            if (buffer == nullptr) return 1;
            capacity *= 2;
        }
        const ssize_t got = ::read(STDIN_FILENO, buffer + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 1;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    return write_all(buffer, size) ? 0 : 1;
}
