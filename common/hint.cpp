/*
 * Prints hints on standard error behind the tool's name, flushing standard output first, and
 * supplies the fixed hints for a running program and for an over-long target name.
 */
#include "common/hint.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace morvex_common {

void hint(const char *tool, const char *format, ...) {
    (void)std::fflush(stdout);
    (void)std::fprintf(stderr, "%s: ", tool);
    va_list args;
    va_start(args, format);
    (void)std::vfprintf(stderr, format, args);
    // va_end pairs with va_start once vfprintf has used the arguments.
    va_end(args);
}

bool is_running_program(int open_error) {
    // The system's "text file busy": the file is being run.
    return open_error == ETXTBSY;
}

// The file name fills the single %s of the text.
void hint_running_program(const char *tool, const char *file) {
    hint(tool,
         "%s is a program that is running now, and the system lets no one change it while it "
         "runs: brand it once it has stopped, or brand a copy and move the copy into its place\n",
         file);
}

// tool is passed three times, for the three %s that follow the %d, which max_length fills.
void hint_long_target_name(const char *tool, int max_length) {
    hint(tool,
         "the file to brand is named in at most %d characters: run %s in the file's folder with "
         "the file's name alone, or use %s --rebrand (a branded file) or %s --finish (a staged "
         "tree), which take any path\n",
         max_length, tool, tool, tool);
}

}  // namespace morvex_common
