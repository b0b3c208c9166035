// The clock, for the tools: whole seconds and the standard date text.
#ifndef MORVEX_HOST_CLOCK_H
#define MORVEX_HOST_CLOCK_H

#include <cstddef>
#include <cstdint>

namespace host_clock {

// Calendar time in whole seconds.
int64_t now();

// The standard 24-character date text of t followed by a line end, as ctime
// gives it ("Sat Dec 12 13:22:16 2026\n"), cut to fit out (len bytes with
// the terminator).
void ctime_text(int64_t t, char *out, size_t len);

}  // namespace host_clock

#endif
