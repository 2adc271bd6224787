// Entry point: the standard streams set up, then the command line or the interactive menu; and the
// one place where a run that cannot go on is ended.

#include <new>

#include "front/command_line.hpp"
#include "front/menu.hpp"
#include "platform/arguments.hpp"
#include "platform/fault_report.hpp"
#include "platform/streams.hpp"
#include "platform/system_io.hpp"
#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

int run(const ProgramArguments& arguments) {
    prepare_standard_streams();
    try {
        OutputStream out(StandardStream::Output);
        int status = 0;
        if (arguments.count() <= 1) {
            status = run_menu_on_standard_input(out);
        } else {
            OutputStream err(StandardStream::Error);
            status = run_command_line(arguments.count(), arguments.values(), out, err);
            err.flush();
        }
        out.flush();
        // Some file systems report a failed write only when the file is closed; that counts as the
        // failed write it is.
        if (const IoError error = close_output(); error.fault != IoFault::None) {
            throw WriteFailure{StandardStream::Output, error};
        }
        return status;
    } catch (const WriteFailure& failure) {
        // A reader that has gone is no error to tell anyone about.
        if (failure.error.fault != IoFault::ReaderGone) {
            report(
                failure.stream == StandardStream::Output ? messages::cannot_write_output : messages::cannot_write_error,
                failure.error);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        report(messages::out_of_memory);
        return 1;
    }
}

}  // namespace
}  // namespace zep

int main(int argc, char* argv[]) {
    return zep::run(zep::ProgramArguments(argc, argv));
}
