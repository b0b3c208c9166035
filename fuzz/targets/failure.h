// Building the failure text of a fuzz target.
#ifndef MORVEX_FUZZ_FAILURE_H
#define MORVEX_FUZZ_FAILURE_H

#include <cstdarg>
#include <cstdio>

namespace morvex_fuzz {

// Formats a failure into a buffer owned by the target and returns it.
inline const char *failure(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
inline const char *failure(const char *fmt, ...) {
    static char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

}  // namespace morvex_fuzz

#endif
