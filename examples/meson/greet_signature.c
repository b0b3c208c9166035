/* The library's signature array: morvex.h first, then hdrgen's header, and
 * the block check function it is protected with. */
#include "morvex.h"
#include "greet_sig.h"
MORVEX_CHECK_FUNCTION(crc32);
