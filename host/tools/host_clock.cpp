/*
 * Gives whole seconds from time() and their ctime text, copied into a caller's buffer.
 */
#include "host/tools/host_clock.h"

#include <cstdio>
#include <ctime>

namespace host_clock {

int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

void ctime_text(int64_t t, char *out, size_t len) {
    if (len == 0) {
        return;
    }
    const std::time_t tt = static_cast<std::time_t>(t);
    const char *text = std::ctime(&tt);
    // A null from ctime leaves out empty.
    std::snprintf(out, len, "%s", text != nullptr ? text : "");
}

}  // namespace host_clock
