// The default signature of hdrgen and davod, "chk_" "signature".  It is
// assembled at run time so that a tool's executable holds the whole string
// only inside its own signature array: the brander refuses a file that holds
// the signature twice.
#ifndef MORVEX_COMMON_DEFAULT_SIGNATURE_H
#define MORVEX_COMMON_DEFAULT_SIGNATURE_H

#include <cstddef>

namespace morvex_common {

// Writes the default signature into dst (size bytes, terminator included),
// cut to fit.
void default_signature(char *dst, std::size_t size);

}  // namespace morvex_common

#endif
