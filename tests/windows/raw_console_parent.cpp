// Starts the command that follows its own name on this console after turning line input, echo and
// Ctrl-C processing off, as a parent that reads keys one at a time leaves its console. Ends with the
// command's exit status, or with 90 when the command left the console's input in another mode.
// Built for the Windows stage only.

#include <windows.h>

namespace {

// The command line without the first word, this program's own name.
wchar_t* command_after_own_name() {
    wchar_t* at = GetCommandLineW();
    if (*at == L'"') {
        ++at;
        while (*at != L'\0' && *at != L'"') ++at;
        if (*at == L'"') ++at;
    } else {
        while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
    }
    while (*at == L' ' || *at == L'\t') ++at;
    return at;
}

}  // namespace

int main() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return 91;
    if (!SetConsoleMode(input, mode & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT}))
        return 92;
    DWORD raw = 0;
    GetConsoleMode(input, &raw);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_after_own_name(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return 93;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    DWORD after = 0;
    GetConsoleMode(input, &after);
    return after == raw ? static_cast<int>(status) : 90;
}
