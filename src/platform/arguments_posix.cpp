/*
 * Keeps main's own count and pointer array, converting and copying nothing.
 */
#include "platform/arguments.hpp"

namespace zep {

ProgramArguments::ProgramArguments(int argc, char* argv[]) : count_(argc), values_(argv) {}

}  // namespace zep
