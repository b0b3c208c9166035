// Clean-up and validation of the signature string.
#ifndef MORVEX_HDRGEN_SIGNATURE_CHECK_H
#define MORVEX_HDRGEN_SIGNATURE_CHECK_H

#include "hdrgen/settings.h"

namespace hdrgen {

// Blanks and tabs at both ends go, then a leading and a trailing double
// quote; blanks inside the quotes stay.
void clean_signature(char *str);

// Cleans up s.sig and checks that it holds 8 to 40 characters from 32 to
// 126.  On success reports the signature, sets siglen and returns true;
// otherwise prints the error line and returns false.
bool check_signature(Settings &s, int &siglen);

}  // namespace hdrgen

#endif
