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

}  // namespace morvex_common

#endif
