#include "platform/system_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>

namespace zep {
namespace {

IoError error_from(int number) {
    switch (number) {
        case EBADF: return {IoFault::NotOpen, number};
        case EISDIR: return {IoFault::IsDirectory, number};
        case ENOSPC:
        case EDQUOT: return {IoFault::NoSpace, number};
        case EFBIG: return {IoFault::TooLarge, number};
        case EIO: return {IoFault::DeviceError, number};
        case EPIPE: return {IoFault::ReaderGone, number};
        default: return {IoFault::Other, number};
    }
}

int descriptor(StandardStream stream) {
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

// Waits until a non-blocking descriptor can take more bytes.
void wait_writable(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

// Of `count` bytes just read from a regular file, those that still lie within it. A file cut short
// while it is read can hand over the zeros that the cut wrote over its last page; by the time they
// are seen, the file's size already says where it now ends, and the input ends there.
std::size_t within_file(std::size_t count) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return count;
    const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (position <= status.st_size) return count;
    const auto beyond = static_cast<std::size_t>(position - status.st_size);
    ::lseek(STDIN_FILENO, status.st_size, SEEK_SET);
    return count > beyond ? count - beyond : 0;
}

}  // namespace

void prepare_standard_streams() {
    // A reader that has gone makes a write fail with EPIPE, and a file that reaches its size limit
    // makes it fail with EFBIG; the program then ends itself, quietly or with a message.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef F_SETPIPE_SZ
    // A larger pipe takes a long line in fewer reads. Only a hint: the system may refuse it.
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
        ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
    }
#endif
}

ReadResult read_input(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, capacity);
        if (count >= 0) return {within_file(static_cast<std::size_t>(count)), {}};
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd entry{STDIN_FILENO, POLLIN, 0};
            ::poll(&entry, 1, -1);
        } else if (errno != EINTR) {
            return {0, error_from(errno)};
        }
    }
}

std::size_t input_size_hint() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        return position >= 0 && position < status.st_size ? static_cast<std::size_t>(status.st_size - position) : 0;
    }
    // A buffer that must grow is moved by the system to a new place, where its large pages are
    // broken up; passes over the line then cost several times as much. Address space is cheap on
    // a 64-bit system, and untouched pages cost nothing.
    return sizeof(void*) >= 8 ? static_cast<std::size_t>(std::uint64_t{1} << 32) : std::size_t{64} << 20;
}

void unread_input(std::size_t count) {
    if (count != 0) ::lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR);
}

bool input_is_output() {
    struct stat input {};
    struct stat output {};
    // A terminal is shared as a rule and never reads back what is written to it; nor does a socket,
    // whose peer gets the output.
    const auto loops_back = [](const struct stat& status) {
        return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
    };
    return ::fstat(STDIN_FILENO, &input) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 && loops_back(input) &&
           loops_back(output) && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

bool input_and_output_are_terminal() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

namespace {

// Large pages back only the whole, aligned large pages that lie inside a mapping: a large buffer is
// placed on a large-page boundary and spans whole large pages, or its first and last megabytes stay
// in small pages, which cost far more to fault in and to walk.
constexpr std::size_t large_page = std::size_t{2} << 20;
constexpr std::size_t smallest_advised = 2 * large_page;

std::size_t mapped_size(std::size_t size) {
    return size >= smallest_advised ? (size + large_page - 1) & ~(large_page - 1) : size;
}

// Large pages for a large buffer; only a hint. The mapping is the buffer's own, so the whole of it
// is advised and stays one mapping, which growing can move in one piece.
char* advised(void* mapping, std::size_t size) {
    if (mapping == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (size >= smallest_advised) ::madvise(mapping, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(mapping);
}

void* map_anonymous(std::size_t size) {
    return ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

// Address space alone: a private mapping that cannot be written is charged no memory, under any
// policy of the system's. Made writable, a part of it is charged, and refused where the system
// counts commitments and has none left.
void* map_reserved(std::size_t size) {
    return ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

std::size_t whole_pages(std::size_t size) {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

// A buffer from `map`, placed and advised for large pages where it is large.
char* placed_mapping(std::size_t size, void* (*map)(std::size_t)) {
    const std::size_t mapped = mapped_size(size);
    if (mapped == size) return advised(map(size), size);
    // A large page more than needed, and what lies outside the aligned part given back.
    void* const mapping = map(mapped + large_page);
    if (mapping == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapping);
    char* const aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + large_page - 1) &
                                                  ~std::uintptr_t{large_page - 1});
    if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t after = static_cast<std::size_t>(start + mapped + large_page - (aligned + mapped));
    if (after != 0) ::munmap(aligned + mapped, after);
    return advised(aligned, mapped);
}

}  // namespace

char* allocate_large_buffer(std::size_t size) {
    return placed_mapping(size, map_anonymous);
}

char* reserve_large_buffer(std::size_t size) {
    return placed_mapping(size, map_reserved);
}

std::size_t commit_reserved_buffer(char* buffer, std::size_t size, std::size_t usable, std::size_t wanted) {
    if (wanted <= usable) return usable;
    // In whole large pages, which stay large, and by a quarter at least, so that a line that grows
    // by small reads costs few calls.
    std::size_t target = std::max(wanted, usable + usable / 4);
    target = std::min((target + large_page - 1) & ~(large_page - 1), whole_pages(mapped_size(size)));
    if (::mprotect(buffer + usable, target - usable, PROT_READ | PROT_WRITE) != 0) return 0;
    return target;
}

char* grow_reserved_buffer(char* buffer, std::size_t size, std::size_t usable, std::size_t new_size) {
    char* const grown = reserve_large_buffer(new_size);
    if (grown == nullptr) return nullptr;
    const std::size_t mapped = whole_pages(mapped_size(size));
#ifdef MREMAP_FIXED
    // The usable pages move to the start of the new place, the system moving them instead of
    // copying; the rest of the old reservation is given back.
    if (usable != 0 && ::mremap(buffer, usable, usable, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
        release_large_buffer(grown, new_size);
        return nullptr;
    }
    if (mapped > usable) ::munmap(buffer + usable, mapped - usable);
#else
    if (usable != 0 && commit_reserved_buffer(grown, new_size, 0, usable) == 0) {
        release_large_buffer(grown, new_size);
        return nullptr;
    }
    std::memcpy(grown, buffer, usable);
    release_large_buffer(buffer, size);
#endif
    return grown;
}

char* grow_large_buffer(char* buffer, std::size_t size, std::size_t new_size) {
#ifdef MREMAP_MAYMOVE
    // The system moves the pages instead of copying them.
    return advised(::mremap(buffer, mapped_size(size), mapped_size(new_size), MREMAP_MAYMOVE), mapped_size(new_size));
#else
    char* const grown = allocate_large_buffer(new_size);
    if (grown != nullptr) {
        std::memcpy(grown, buffer, size);
        release_large_buffer(buffer, size);
    }
    return grown;
#endif
}

void release_large_buffer(char* buffer, std::size_t size) {
    if (buffer != nullptr) ::munmap(buffer, mapped_size(size));
}

IoError write_all(StandardStream stream, const char* bytes, std::size_t size) {
    const int fd = descriptor(stream);
    while (size != 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_writable(fd);
                continue;
            }
            return error_from(errno);
        }
        if (written == 0) return {IoFault::DeviceError, 0};
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

IoError close_output() {
    // The descriptor is closed whatever close returns; an interrupted one has no error to tell.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) return error_from(errno);
    return {};
}

InputWait wait_for_input() {
    // The writing end of a pipe whose reader has closed it polls as an error at once. A terminal
    // polls as an error once it is hung up (its master closed, say), and then reads as a clean end:
    // only a read already waiting when it went sees the failure.
    pollfd entries[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    for (;;) {
        const int ready = ::poll(entries, 2, -1);
        if (ready > 0) {
            if ((entries[1].revents & POLLERR) != 0) return InputWait::ReaderGone;
            return (entries[0].revents & POLLERR) != 0 ? InputWait::InError : InputWait::Ready;
        }
        if (ready < 0 && errno != EINTR) return InputWait::Ready;
    }
}

bool output_reader_gone() {
    // The writing end of a pipe whose reader has closed it polls as an error at once.
    pollfd entry{STDOUT_FILENO, 0, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLERR) != 0;
}

unsigned allowed_processors() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace zep
