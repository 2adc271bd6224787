#include <windows.h>

#include <string>

#include "platform/files.hpp"

namespace zep {
namespace {

constexpr DWORD largest_request = 0x40000000u;

// Moves `fresh` over `target`. Another run that moves its own result over the same path at the same
// moment holds it for a little while (the system refuses with a sharing violation or, while the file
// it moved is still open, with access denied): the move is tried again, for about a second, so that
// the later of two runs wins, as a rename does elsewhere.
bool replace_with(const std::wstring& fresh, const std::wstring& target) {
    constexpr int tries = 50;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == tries) return false;
        Sleep(20);
    }
}

IoError file_error(DWORD code) {
    const int number = static_cast<int>(code);
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return {IoFault::NotFound, number};
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return {IoFault::NoPermission, number};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return {IoFault::NoSpace, number};
        case ERROR_FILE_TOO_LARGE: return {IoFault::TooLarge, number};
        case ERROR_CRC:
        case ERROR_IO_DEVICE: return {IoFault::DeviceError, number};
        default: return {IoFault::Other, number};
    }
}

IoError last_error() {
    return file_error(GetLastError());
}

// The wide form of a UTF-8 path, which opens a name in any language whatever the code page.
std::wstring wide(std::string_view path) {
    if (path.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), result.data(), size);
    return result;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The attributes a replaced file hands on to its new content, as the permission bits go on in
// Linux; archive is set anyway, since the content has changed.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Marks an open file for deletion when its last handle closes, or takes the mark back. With the
// mark, the new file goes however the process ends: a failure, Ctrl-C, the console closed, or
// TerminateProcess, where no code of the program runs.
bool mark_for_deletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The file that writing `path` replaces, when one exists: where its links and junctions lead, and
// its attributes. A path that names no file yet is written as it stands.
struct Existing {
    std::wstring path;
    DWORD attributes = 0;
};

bool find_existing(const std::wstring& path, Existing& existing) {
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    existing.attributes = known ? information.dwFileAttributes : 0;
    existing.path = path;
    std::wstring final_path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(file, final_path.data(), static_cast<DWORD>(final_path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) break;  // a volume without a drive letter: the path as given
        if (size < final_path.size()) {
            final_path.resize(size);
            existing.path = final_path;
            break;
        }
        final_path.resize(size);
    }
    CloseHandle(file);
    return known;
}

}  // namespace

InputFile::InputFile(std::string_view path) : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
    const std::wstring name = wide(path);
    if (is_folder(name)) {
        error_ = {IoFault::IsDirectory, static_cast<int>(ERROR_DIRECTORY)};
        return;
    }
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = last_error();
        return;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) {
        size_hint_ = static_cast<std::size_t>(size.QuadPart);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
    close();
}

void InputFile::close() {
    const auto file = reinterpret_cast<HANDLE>(handle_);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

ReadResult InputFile::read(char* buffer, std::size_t capacity) {
    if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE) {
        return {0, {IoFault::NotOpen, static_cast<int>(ERROR_INVALID_HANDLE)}};
    }
    DWORD count = 0;
    const DWORD ask = capacity < largest_request ? static_cast<DWORD>(capacity) : largest_request;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, ask, &count, nullptr)) {
        const DWORD code = GetLastError();
        // The writer of a pipe has closed it: the end of the input.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {};
        return {0, file_error(code)};
    }
    return {count, {}};
}

struct OutputFile::Place {
    std::wstring target;  // the file replaced
    std::wstring fresh;   // the new file beside it
    HANDLE file = INVALID_HANDLE_VALUE;
    bool exists = false;   // whether the target is there to be replaced
    DWORD attributes = 0;  // the target's, when it is
};

OutputFile::OutputFile(std::string_view path) : place_(std::make_unique<Place>()) {
    Place& place = *place_;
    place.target = wide(path);
    if (is_folder(place.target)) {
        error_ = {IoFault::IsDirectory, static_cast<int>(ERROR_DIRECTORY)};
        return;
    }
    // A device (NUL, CON) or a pipe is written directly.
    const HANDLE existing = CreateFileW(place.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        if (GetFileType(existing) != FILE_TYPE_DISK) {
            place.file = existing;
            replaces_ = false;
            start_buffer();
            open_ = true;
            return;
        }
        CloseHandle(existing);
    }
    // A link's target is replaced, and the link kept; a read-only file's attributes too.
    Existing found;
    if (find_existing(place.target, found)) {
        place.target = found.path;
        place.exists = true;
        place.attributes = found.attributes;
    }
    const std::size_t slash = place.target.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? L"" : place.target.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? place.target : place.target.substr(slash + 1);
    if (name.size() > 200) name.resize(200);
    // A name nobody else uses: the process, the time and a count, tried until one is free.
    for (unsigned attempt = 0;; ++attempt) {
        place.fresh = folder + L"." + name + L".zep-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        place.file = CreateFileW(place.fresh.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (place.file != INVALID_HANDLE_VALUE) break;
        const DWORD code = GetLastError();
        if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 100) {
            error_ = file_error(code);
            return;
        }
    }
    if (!mark_for_deletion(place.file, true)) {
        error_ = last_error();
        CloseHandle(place.file);
        place.file = INVALID_HANDLE_VALUE;
        DeleteFileW(place.fresh.c_str());
        return;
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
    if (place_->file == INVALID_HANDLE_VALUE) return;
    // Marked for deletion since it was made; the mark is set again where a commit took it back,
    // which a read-only file refuses until it is writable again.
    if (replaces_ && !mark_for_deletion(place_->file, true)) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(place_->file, FileBasicInfo, &basic, sizeof basic);
        mark_for_deletion(place_->file, true);
    }
    CloseHandle(place_->file);
    place_->file = INVALID_HANDLE_VALUE;
}

void OutputFile::write_or_throw(const char* bytes, std::size_t size) {
    if (!open_) throw FileWriteFailure{{IoFault::NotOpen, static_cast<int>(ERROR_INVALID_HANDLE)}};
    while (size != 0) {
        const DWORD ask = size < largest_request ? static_cast<DWORD>(size) : largest_request;
        DWORD written = 0;
        if (!WriteFile(place_->file, bytes, ask, &written, nullptr)) throw FileWriteFailure{last_error()};
        if (written == 0) throw FileWriteFailure{{IoFault::DeviceError, 0}};
        bytes += written;
        size -= written;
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
    if (!replaces_) {
        open_ = false;
        CloseHandle(place.file);
        place.file = INVALID_HANDLE_VALUE;
        return {};
    }
    const auto fail = [&](IoError error) {
        discard();
        return error;
    };
    if (!FlushFileBuffers(place.file)) return fail(last_error());
    // From here to the move the file is no longer marked for deletion: a few quick steps, while
    // the flush above may take long.
    if (!mark_for_deletion(place.file, false)) return fail(last_error());
    if (place.exists) {
        FILE_BASIC_INFO basic{};  // times of 0 are left as they are
        basic.FileAttributes = (place.attributes & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE;
        if (!SetFileInformationByHandle(place.file, FileBasicInfo, &basic, sizeof basic)) return fail(last_error());
    }
    // Windows replaces no read-only file: its mark is taken off for the move (the new file carries
    // it on), and put back if the move fails.
    const bool read_only = place.exists && (place.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) {
        const DWORD writable = place.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (!SetFileAttributesW(place.target.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL)) {
            return fail(last_error());
        }
    }
    if (!replace_with(place.fresh, place.target)) {
        const IoError error = last_error();
        if (read_only) SetFileAttributesW(place.target.c_str(), place.attributes);
        return fail(error);
    }
    open_ = false;
    CloseHandle(place.file);
    place.file = INVALID_HANDLE_VALUE;
    return {};
}

}  // namespace zep
