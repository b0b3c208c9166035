// What a tool says, besides its own messages, to help a user out of an error:
// the likely cause and the next step.  Hints go to standard error, so that
// what the tools print on standard output stays exactly as it is.
#ifndef MORVEX_COMMON_HINT_H
#define MORVEX_COMMON_HINT_H

namespace morvex_common {

// Flushes standard output (so that the hint follows the message it explains
// in a terminal) and prints "TOOL: " and the formatted text on standard
// error.  The text ends with its own newline.
void hint(const char *tool, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Whether an open for update failed with open_error (an errno value) because
// the file is a program that is running at that moment.
bool is_running_program(int open_error);

// The hint for file, a program that is running and so cannot be branded in
// place: brand it once it has stopped, or brand a copy and move that into
// place.  For every way the brander writes a file.
void hint_running_program(const char *tool, const char *file);

// The hint for a target named in more characters than the brander's first
// argument holds (at most max_length): run it in the file's folder, or use a
// way of branding that takes any path.
void hint_long_target_name(const char *tool, int max_length);

}  // namespace morvex_common

#endif
