#include "platform/system_io.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/console_text.hpp"

namespace zep {
namespace {

constexpr DWORD console_read_units = 4096;
constexpr std::size_t console_write_units = 8192;
constexpr unsigned largest_request = 0x40000000u;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Standard input when it is a console: a byte read there would lose what the console's code page
// cannot say, so whole lines are read as UTF-16 and handed out as UTF-8.
class ConsoleReader {
public:
    // Lines as the user types and edits them, echoed, with Ctrl-C handled by the system, whatever
    // mode a parent left the console in (without line input, Enter gives a carriage return alone
    // and a line never ends); the mode found is restored when the program ends.
    explicit ConsoleReader(HANDLE handle) : handle_(handle) {
        if (GetConsoleMode(handle_, &found_mode_)) {
            SetConsoleMode(handle_, found_mode_ | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
        }
    }
    ~ConsoleReader() { SetConsoleMode(handle_, found_mode_); }
    ConsoleReader(const ConsoleReader&) = delete;
    ConsoleReader& operator=(const ConsoleReader&) = delete;

    ReadResult read(char* buffer, std::size_t capacity) {
        while (offset_ == text_.size()) {
            if (ended_) return {};
            if (failure_.fault != IoFault::None) return {0, failure_};
            read_line();
        }
        const std::size_t count = std::min(capacity, text_.size() - offset_);
        std::memcpy(buffer, text_.data() + offset_, count);
        offset_ += count;
        return {count, {}};
    }

private:
    // Reads up to the end of the line the user is typing, however many reads it takes; a character
    // outside the Basic Multilingual Plane may arrive in two of them.
    void read_line() {
        std::u16string line;
        for (;;) {
            const std::size_t kept = line.size();
            line.resize(kept + console_read_units);
            DWORD count = 0;
            if (!ReadConsoleW(handle_, line.data() + kept, console_read_units, &count, nullptr)) {
                line.resize(kept);
                failure_ = {IoFault::Other, static_cast<int>(GetLastError())};
                break;
            }
            line.resize(kept + count);
            if (count == 0) {
                ended_ = true;
                break;
            }
            if (line.back() == u'\n') break;
        }
        ConsoleLine decoded = decode_console_line(line);
        if (decoded.end_of_input) ended_ = true;
        text_ = std::move(decoded.text);
        offset_ = 0;
    }

    HANDLE handle_;
    DWORD found_mode_ = 0;
    std::string text_;
    std::size_t offset_ = 0;
    bool ended_ = false;
    IoError failure_;
};

// Standard output or error when it is a console: the bytes are shown as the UTF-8 text they hold.
class ConsoleWriter {
public:
    explicit ConsoleWriter(HANDLE handle) : handle_(handle) {}
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // A character cut off at the very end of the output still shows, as U+FFFD.
    ~ConsoleWriter() {
        units_.clear();
        encoder_.finish(units_);
        write_units();
    }

    bool write(const char* bytes, std::size_t size) {
        units_.clear();
        encoder_.convert({bytes, size}, units_);
        return write_units();
    }

private:
    bool write_units() {
        const char16_t* at = units_.data();
        std::size_t left = units_.size();
        while (left != 0) {
            std::size_t request = std::min(left, console_write_units);
            // Keep the two halves of a surrogate pair in one call.
            if (request < left && at[request - 1] >= 0xD800 && at[request - 1] <= 0xDBFF) --request;
            DWORD written = 0;
            if (!WriteConsoleW(handle_, at, static_cast<DWORD>(request), &written, nullptr) || written == 0) {
                return false;
            }
            at += written;
            left -= written;
        }
        return true;
    }

    HANDLE handle_;
    DisplayEncoder encoder_;
    std::u16string units_;
};

std::optional<ConsoleReader> console_input;
std::optional<ConsoleWriter> console_output;
std::optional<ConsoleWriter> console_error;

IoError error_from(int number) {
    switch (number) {
        case EBADF: return {IoFault::NotOpen, number};
        case ENOSPC: return {IoFault::NoSpace, number};
        case EFBIG: return {IoFault::TooLarge, number};
        case EIO: return {IoFault::DeviceError, number};
        case EPIPE: return {IoFault::ReaderGone, number};
        default: return {IoFault::Other, number};
    }
}

// The codes of a write to a pipe whose reader has gone: which one depends on the kind of pipe (and,
// under Wine, on how the reader went).
bool reader_gone(DWORD code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED;
}

IoError last_system_error() {
    const DWORD code = GetLastError();
    if (reader_gone(code)) return {IoFault::ReaderGone, static_cast<int>(code)};
    if (code == ERROR_INVALID_HANDLE) return {IoFault::NotOpen, static_cast<int>(code)};
    return {IoFault::Other, static_cast<int>(code)};
}

}  // namespace

void prepare_standard_streams() {
    // Console text is UTF-8 in both directions. Failure (no console, say) changes nothing.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // Binary mode: no CR LF translation, and a 0x1A byte is data, not the end of the input.
    for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
    if (const HANDLE input = GetStdHandle(STD_INPUT_HANDLE); is_console(input)) console_input.emplace(input);
    if (const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE); is_console(output)) console_output.emplace(output);
    if (const HANDLE error = GetStdHandle(STD_ERROR_HANDLE); is_console(error)) console_error.emplace(error);
}

ReadResult read_input(char* buffer, std::size_t capacity) {
    if (console_input) return console_input->read(buffer, capacity);
    const int count = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, largest_request)));
    if (count < 0) return {0, error_from(errno)};
    return {static_cast<std::size_t>(count), {}};
}

std::size_t input_size_hint() {
    // A stream of unknown length starts at a size that the system commits without strain.
    constexpr std::size_t unknown_length = std::size_t{64} << 20;
    if (console_input) return 0;
    struct _stat64 status {};
    if (_fstat64(0, &status) != 0 || (status.st_mode & _S_IFREG) == 0) return unknown_length;
    const long long position = _telli64(0);
    return position >= 0 && position < status.st_size ? static_cast<std::size_t>(status.st_size - position) : 0;
}

void unread_input(std::size_t count) {
    if (count != 0 && !console_input) _lseeki64(0, -static_cast<long long>(count), SEEK_CUR);
}

bool input_is_output() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION in{};
    BY_HANDLE_FILE_INFORMATION out{};
    return GetFileInformationByHandle(input, &in) && GetFileInformationByHandle(output, &out) &&
           in.dwVolumeSerialNumber == out.dwVolumeSerialNumber && in.nFileIndexHigh == out.nFileIndexHigh &&
           in.nFileIndexLow == out.nFileIndexLow;
}

bool input_and_output_are_terminal() {
    return console_input.has_value() && console_output.has_value();
}

// The C runtime's heap serves large buffers here; nothing is reserved ahead of use.
char* allocate_large_buffer(std::size_t size) {
    return static_cast<char*>(std::malloc(size));
}

char* grow_large_buffer(char* buffer, std::size_t, std::size_t new_size) {
    return static_cast<char*>(std::realloc(buffer, new_size));
}

void release_large_buffer(char* buffer, std::size_t) {
    std::free(buffer);
}

// The heap commits what it hands out: all of a reserved buffer is usable from the start.
char* reserve_large_buffer(std::size_t size) {
    return allocate_large_buffer(size);
}

std::size_t commit_reserved_buffer(char*, std::size_t size, std::size_t, std::size_t) {
    return size;
}

char* grow_reserved_buffer(char* buffer, std::size_t size, std::size_t, std::size_t new_size) {
    return grow_large_buffer(buffer, size, new_size);
}

IoError write_all(StandardStream stream, const char* bytes, std::size_t size) {
    std::optional<ConsoleWriter>& console = stream == StandardStream::Output ? console_output : console_error;
    if (console) return console->write(bytes, size) ? IoError{} : last_system_error();
    const int fd = stream == StandardStream::Output ? 1 : 2;
    while (size != 0) {
        const auto request = static_cast<unsigned>(std::min<std::size_t>(size, largest_request));
        const int written = _write(fd, bytes, request);
        if (written < 0) {
            // The C runtime reports a pipe whose reader has gone as EINVAL; the system's own code
            // tells it apart.
            const unsigned long code = _doserrno;
            if (reader_gone(code)) return {IoFault::ReaderGone, static_cast<int>(code)};
            return error_from(errno);
        }
        if (written == 0) return {IoFault::DeviceError, 0};
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

IoError close_output() {
    // The console's writer keeps its handle open until the end; what it holds back is written then.
    if (console_output) return {};
    if (_close(1) != 0) return error_from(errno);
    return {};
}

// A pipe's reader that has gone shows only when a write fails; a read waits on standard input alone.
InputWait wait_for_input() {
    return InputWait::Ready;
}

// A pipe's reader that has gone shows only when a write fails.
bool output_reader_gone() {
    return false;
}

unsigned allowed_processors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(process));
    }
    SYSTEM_INFO system_info{};
    GetSystemInfo(&system_info);
    return std::max<DWORD>(1, system_info.dwNumberOfProcessors);
}

}  // namespace zep
