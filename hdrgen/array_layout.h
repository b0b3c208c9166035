// Size and initial bytes of the signature array.
#ifndef MORVEX_HDRGEN_ARRAY_LAYOUT_H
#define MORVEX_HDRGEN_ARRAY_LAYOUT_H

#include "hdrgen/settings.h"
#include "morvex.h"

namespace hdrgen {

constexpr int kMinArraySize = BLK_RECORD_SIZE;  // the check record that branding writes

// Raises s.arsize to at least kMinArraySize and to at least the array header's length
// (the signature, its terminator, size, flag and version), reporting each
// adjustment unless the signature is the default one.
void size_array(Settings &s, int siglen);

// Fills sigptr (s.arsize bytes): the signature and its terminator, the size
// high byte first, the user-data flag, the version, zeros.
void fill_array(const Settings &s, int siglen, unsigned char *sigptr);

}  // namespace hdrgen

#endif
