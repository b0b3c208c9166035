// The block check function's name goes into C source as it stands, so it
// must be a C identifier.
#ifndef MORVEX_HDRGEN_BLOCK_FUNCTION_NAME_H
#define MORVEX_HDRGEN_BLOCK_FUNCTION_NAME_H

#include "hdrgen/settings.h"

namespace hdrgen {

// A letter or underscore, then letters, digits and underscores.
bool is_c_identifier(const char *name);

// True when s.blkfunction is a C identifier; otherwise prints the error line
// naming it and returns false.
bool check_block_function(const Settings &s);

}  // namespace hdrgen

#endif
