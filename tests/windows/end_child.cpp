// end_child.exe ctrl-c|terminate WHEN COMMAND...: starts the command on this console, waits until a
// file named WHEN exists, and then ends the command as Windows can from outside: a Ctrl-C sent to
// the console (GenerateConsoleCtrlEvent), or TerminateProcess, where none of the command's code
// runs. Ends with the command's exit status, or 90 when the command did not end within a minute.
// Built for the Windows stage only; WHEN and the first two words hold no blanks.

#include <windows.h>

#include <string>

namespace {

// The command line from its word `count` on: words end at a blank, and a first one may be quoted.
wchar_t* after_words(wchar_t* at, int count) {
    for (int word = 0; word < count; ++word) {
        if (*at == L'"') {
            ++at;
            while (*at != L'\0' && *at != L'"') ++at;
            if (*at == L'"') ++at;
        } else {
            while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
        }
        while (*at == L' ' || *at == L'\t') ++at;
    }
    return at;
}

std::wstring word_at(wchar_t* line, int index) {
    const wchar_t* start = after_words(line, index);
    const wchar_t* end = start;
    while (*end != L'\0' && *end != L' ' && *end != L'\t') ++end;
    return {start, end};
}

}  // namespace

int main() {
    wchar_t* line = GetCommandLineW();
    const std::wstring how = word_at(line, 1);
    const std::wstring when = word_at(line, 2);
    std::wstring command = after_words(line, 3);
    if ((how != L"ctrl-c" && how != L"terminate") || when.empty() || command.empty()) return 92;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        return 93;
    }
    // The Ctrl-C goes to every process of the console, this one too; the command, started before,
    // does not inherit the choice to ignore it.
    SetConsoleCtrlHandler(nullptr, TRUE);
    while (GetFileAttributesW(when.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    if (how == L"ctrl-c") {
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 94;
    } else {
        TerminateProcess(child.hProcess, 1);
    }
    if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 90);
        WaitForSingleObject(child.hProcess, INFINITE);
        return 90;
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
