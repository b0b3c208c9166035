/* The one source file that holds the signature array: the library's header
 * first, then the header that hdrgen wrote. */
#include "morvex.h"
#include "demo_sig.h"
