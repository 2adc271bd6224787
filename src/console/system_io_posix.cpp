#include "console/system_io.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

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

std::string_view map_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (position < 0 || position >= status.st_size) return {};
    const off_t page = ::sysconf(_SC_PAGESIZE);
    const off_t base = position - position % page;
    const auto length = static_cast<std::size_t>(status.st_size - base);
    void* const mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, STDIN_FILENO, base);
    if (mapped == MAP_FAILED) return {};
    if (::lseek(STDIN_FILENO, status.st_size, SEEK_SET) != status.st_size) {
        ::munmap(mapped, length);
        return {};
    }
    return {static_cast<const char*>(mapped) + (position - base), static_cast<std::size_t>(status.st_size - position)};
}

void unmap_input(std::string_view mapping) {
    if (mapping.empty()) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(mapping.data());
    const std::uintptr_t base = start - start % page;
    ::munmap(reinterpret_cast<void*>(base), mapping.size() + (start - base));
}

namespace {
std::uintptr_t page_below(const char* at) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return reinterpret_cast<std::uintptr_t>(at) / page * page;
}
}  // namespace

void load_mapped_input([[maybe_unused]] const char* start, [[maybe_unused]] std::size_t size) {
#ifdef MADV_POPULATE_READ
    const std::uintptr_t first = page_below(start);
    ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(start) + size - first,
              MADV_POPULATE_READ);
#endif
}

void release_mapped_input(const char* start, std::size_t size) {
    const std::uintptr_t first = page_below(start);
    const std::uintptr_t last = page_below(start + size);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void advise_large_buffer([[maybe_unused]] void* start, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t huge_page = 2 * 1024 * 1024;
    if (size < 2 * huge_page) return;
    // Every page the buffer touches is advised, its partly used first and last pages included.
    // Advising only the pages wholly inside it would split its mapping in two; growing the buffer
    // could then no longer move the mapping (mremap fails across two) and would copy it instead,
    // holding the old and the new buffer at once.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(start) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(start) + size + page - 1) / page * page;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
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
