/*
 * Splits the wide command line into UTF-8 strings, or copies argv when the split fails, then
 * builds the pointer array over them.
 */
#include "console/arguments.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

#include "console/console_text.hpp"

namespace zep {

Utf8Arguments::Utf8Arguments(int argc, char* argv[]) {
    int wide_count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wide_count)) {
        for (int i = 0; i < wide_count; ++i) {
            const std::u16string units(wide[i], wide[i] + std::wcslen(wide[i]));
            append_utf8(units, values_.emplace_back());
        }
        LocalFree(wide);
    } else {
        values_.assign(argv, argv + argc);
    }
    // Taken only once values_ is complete, since its growth could leave earlier pointers dangling.
    for (const std::string& value : values_) pointers_.push_back(value.c_str());
    pointers_.push_back(nullptr);
}

}  // namespace zep
