// Writing the header file for settled and validated settings.
#ifndef MORVEX_HDRGEN_HEADER_OUTPUT_H
#define MORVEX_HDRGEN_HEADER_OUTPUT_H

#include "hdrgen/settings.h"

namespace hdrgen {

// Builds the array for s (already sized), writes the header to s.outfile and
// reports progress.  Returns erlatch when the file is in place, otherwise
// the exit code of the failure; a failed run leaves any earlier file as it
// was.
int write_output(const Settings &s, int siglen, int erlatch);

}  // namespace hdrgen

#endif
