// How long a run waits for another davod that holds its target.
#ifndef MORVEX_DAVOD_LOCK_WAIT_H
#define MORVEX_DAVOD_LOCK_WAIT_H

#include <cstdint>

// 10 seconds, unless DAVOD_LOCK_WAIT gives another number of seconds (0 to
// 3600); in milliseconds.
int32_t lock_wait_ms();

#endif
