/* The program's signature array: morvex.h first, then hdrgen's header. */
#include "morvex.h"
#include "morvex_sig.h"
