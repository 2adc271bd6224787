#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/files.hpp"

namespace zep {
namespace {

// Links followed from the output path before it counts as a loop, as the system itself counts.
constexpr int most_links = 40;

IoError file_error(int number) {
    switch (number) {
        case ENOENT:
        case ENOTDIR: return {IoFault::NotFound, number};
        case EACCES:
        case EPERM:
        case EROFS: return {IoFault::NoPermission, number};
        case EISDIR: return {IoFault::IsDirectory, number};
        case ENOSPC:
        case EDQUOT: return {IoFault::NoSpace, number};
        case EFBIG: return {IoFault::TooLarge, number};
        case EIO: return {IoFault::DeviceError, number};
        case EBADF: return {IoFault::NotOpen, number};
        default: return {IoFault::Other, number};
    }
}

// The new file that a signal must remove before the run ends: its path, NUL-terminated, once it
// exists. A signal handler may read it; it is written only while no new file is registered.
char pending_path[4096];
std::atomic<bool> pending = false;

extern "C" void remove_pending_and_end(int signal_number) {
    if (pending.load()) ::unlink(pending_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void register_pending(const std::string& path) {
    if (path.size() >= sizeof pending_path) return;
    std::memcpy(pending_path, path.c_str(), path.size() + 1);
    pending.store(true);
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = remove_pending_and_end;
        sigemptyset(&action.sa_mask);
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &action, nullptr);
        return true;
    }();
    static_cast<void>(installed);
}

void forget_pending() {
    pending.store(false);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A descriptor the process already has, named as a path (/dev/stdout, /dev/fd/3, /proc/self/fd/1):
// the system's own links, which say where a descriptor leads, not where a file lives.
bool names_a_descriptor(const std::string& path) {
    return path.starts_with("/proc/") || path.starts_with("/dev/fd/");
}

// The number of the descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names;
// -1 for any other path.
int descriptor_number(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix) || path.size() == prefix.size() || path.size() > prefix.size() + 6) continue;
        int number = 0;
        for (std::size_t at = prefix.size(); at < path.size(); ++at) {
            if (path[at] < '0' || path[at] > '9') return -1;
            number = number * 10 + (path[at] - '0');
        }
        return number;
    }
    return -1;
}

// The file that writing `path` replaces: the path itself, or where its chain of symbolic links
// ends (a file that may not exist yet). Empty for a chain that names a descriptor.
std::string resolve_links(std::string path) {
    for (int hop = 0; hop < most_links; ++hop) {
        if (names_a_descriptor(path)) return {};
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string target(static_cast<std::size_t>(status.st_size) + 256, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return path;
        target.resize(static_cast<std::size_t>(length));
        path = !target.empty() && target.front() == '/' ? target : folder_of(path) + "/" + target;
    }
    return path;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

InputFile::InputFile(std::string_view path) : handle_(-1) {
    const std::string name(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = file_error(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            ::close(fd);
            error_ = {IoFault::IsDirectory, EISDIR};
            return;
        }
        if (S_ISREG(status.st_mode)) size_hint_ = static_cast<std::size_t>(status.st_size);
    }
    handle_ = fd;
}

InputFile::~InputFile() {
    close();
}

void InputFile::close() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

ReadResult InputFile::read(char* buffer, std::size_t capacity) {
    if (handle_ < 0) return {0, {IoFault::NotOpen, EBADF}};
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const ssize_t count = ::read(fd, buffer, capacity);
        if (count < 0) {
            if (errno == EINTR) continue;
            return {0, file_error(errno)};
        }
        // A file cut short while it is read can hand over the zeros that the cut wrote over its last
        // page; the file's size then already says where it ends, and the input ends there.
        struct stat status {};
        if (count != 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            const off_t position = ::lseek(fd, 0, SEEK_CUR);
            if (position > status.st_size) {
                const auto beyond = static_cast<std::size_t>(position - status.st_size);
                ::lseek(fd, status.st_size, SEEK_SET);
                return {static_cast<std::size_t>(count) > beyond ? static_cast<std::size_t>(count) - beyond : 0, {}};
            }
        }
        return {static_cast<std::size_t>(count), {}};
    }
}

struct OutputFile::Place {
    std::string target;  // the file replaced
    std::string fresh;   // the new file beside it
    int fd = -1;
};

OutputFile::OutputFile(std::string_view path) : place_(std::make_unique<Place>()) {
    Place& place = *place_;
    place.target = resolve_links(std::string(path));
    const bool descriptor = place.target.empty();
    if (descriptor) place.target = path;
    struct stat existing {};
    const bool exists = ::stat(place.target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error_ = {IoFault::IsDirectory, EISDIR};
        return;
    }
    if (descriptor || (exists && !S_ISREG(existing.st_mode))) {
        // A descriptor of this process is written where it stands (appending, when it appends);
        // opening its name again would start a new one at the file's beginning.
        const int number = descriptor_number(std::string(path));
        place.fd =
            number >= 0 ? ::fcntl(number, F_DUPFD_CLOEXEC, 0) : ::open(place.target.c_str(), O_WRONLY | O_CLOEXEC);
        if (place.fd < 0) {
            error_ = file_error(errno);
            return;
        }
        replaces_ = false;
        start_buffer();
        open_ = true;
        return;
    }
    const std::string folder = folder_of(place.target);
    const std::size_t slash = place.target.rfind('/');
    std::string name = slash == std::string::npos ? place.target : place.target.substr(slash + 1);
    // Room in a name of 255 bytes for the dot and the suffix.
    if (name.size() > 200) name.resize(200);
    place.fresh = folder + "/." + name + ".zep-XXXXXX";
    place.fd = ::mkostemp(place.fresh.data(), O_CLOEXEC);
    if (place.fd < 0) {
        error_ = file_error(errno);
        return;
    }
    register_pending(place.fresh);
    if (exists) {
        // As root, the owner too; elsewhere this fails and the new file is the user's, as a copy is.
        if (::fchown(place.fd, existing.st_uid, existing.st_gid) != 0) {
            // Not root: the new file stays the user's.
        }
        ::fchmod(place.fd, existing.st_mode & 07777);
    } else {
        ::fchmod(place.fd, new_file_mode());
    }
    start_buffer();
    open_ = true;
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (!open_) return;
    open_ = false;
    ::close(place_->fd);
    if (replaces_) {
        ::unlink(place_->fresh.c_str());
        forget_pending();
    }
}

void OutputFile::write_or_throw(const char* bytes, std::size_t size) {
    if (!open_) throw FileWriteFailure{{IoFault::NotOpen, EBADF}};
    while (size != 0) {
        const ssize_t written = ::write(place_->fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileWriteFailure{file_error(errno)};
        }
        if (written == 0) throw FileWriteFailure{{IoFault::DeviceError, 0}};
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

IoError OutputFile::commit() {
    try {
        flush();
    } catch (const FileWriteFailure& failure) {
        discard();
        return failure.error;
    }
    Place& place = *place_;
    const auto fail = [&](int number) {
        discard();
        return file_error(number);
    };
    if (!replaces_) {
        open_ = false;
        return ::close(place.fd) == 0 ? IoError{} : file_error(errno);
    }
    if (::fsync(place.fd) != 0) return fail(errno);
    const int fd = place.fd;
    place.fd = -1;
    if (::close(fd) != 0) {
        const int number = errno;
        ::unlink(place.fresh.c_str());
        open_ = false;
        forget_pending();
        return file_error(number);
    }
    if (::rename(place.fresh.c_str(), place.target.c_str()) != 0) {
        const int number = errno;
        ::unlink(place.fresh.c_str());
        open_ = false;
        forget_pending();
        return file_error(number);
    }
    open_ = false;
    forget_pending();
    // The rename itself on disk, too.
    const int folder = ::open(folder_of(place.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        static_cast<void>(::fsync(folder));
        ::close(folder);
    }
    return {};
}

}  // namespace zep
