#include "common/hint.h"

#include <cstdarg>
#include <cstdio>

namespace morvex_common {

void hint(const char *tool, const char *format, ...) {
    (void)std::fflush(stdout);
    (void)std::fprintf(stderr, "%s: ", tool);
    va_list args;
    va_start(args, format);
    (void)std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace morvex_common
