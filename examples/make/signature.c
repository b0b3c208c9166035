/* The signature array of guarded: morvex.h first, then hdrgen's header. */
#include "morvex.h"
#include "morvex_sig.h"
