// Entry point: console set-up, then the command line or the interactive menu.

#include "command_line.hpp"
#include "console/streams.hpp"
#include "menu/menu.hpp"

#ifdef _WIN32
#include <windows.h>

#include "console/arguments.hpp"
#endif

namespace zep {
namespace {

// Console text is UTF-8 in both directions. Failure (no console, say) changes nothing.
void configure_console_utf8() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
#endif
}

int run(int argc, const char* const argv[]) {
    configure_console_utf8();
    prepare_standard_streams();
    OutputStream out(StandardStream::Output);
    if (argc <= 1) {
        StandardInput input;
        LineReader in(input, out);
        return run_menu(in, out) ? 0 : 1;
    }
    OutputStream err(StandardStream::Error);
    const int status = run_command_line(argc, argv, out, err);
    err.flush();
    return status;
}

}  // namespace
}  // namespace zep

int main(int argc, char* argv[]) {
#ifdef _WIN32
    // The narrow argv is in the ANSI code page, which may not hold every character typed.
    const zep::Utf8Arguments arguments(argc, argv);
    return zep::run(arguments.count(), arguments.values());
#else
    return zep::run(argc, argv);
#endif
}
