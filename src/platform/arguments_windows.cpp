/*
 * Converts the wide command line into UTF-8 strings and points values_ at them.
 */
#include "platform/arguments.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

#include "platform/console_text.hpp"

namespace zep {

ProgramArguments::ProgramArguments(int argc, char* argv[]) : count_(argc), values_(argv) {
    int wide_count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
    if (wide == nullptr) return;
    for (int i = 0; i < wide_count; ++i) {
        const std::u16string units(wide[i], wide[i] + std::wcslen(wide[i]));
        append_utf8(units, converted_.emplace_back());
    }
    LocalFree(wide);
    // Taken only once every string is in place: growing converted_ moves its strings, and a short
    // one may hold its text inside itself, leaving earlier pointers dangling.
    for (const std::string& value : converted_) pointers_.push_back(value.c_str());
    pointers_.push_back(nullptr);
    count_ = wide_count;
    values_ = pointers_.data();
}

}  // namespace zep
