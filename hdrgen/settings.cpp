#include "hdrgen/settings.h"

#include <cstring>

#include "common/ascii_text.h"
#include "common/default_signature.h"

namespace hdrgen {

using morvex_common::copy_field;

void set_defaults(Settings &s) {
    if (s.blkfunction[0] == '\0') {
        copy_field(s.blkfunction, sizeof s.blkfunction, "chksum32");
    }
    morvex_common::default_signature(s.std_sig, sizeof s.std_sig);
    // A word too long for the field has been cleaned up already: when
    // nothing is left of it, it was a signature of blanks, which is too
    // short, not a missing one.
    if (s.sig[0] == '\0' && !s.sig_cleaned) {
        copy_field(s.sig, sizeof s.sig, s.std_sig);
    }
    // The length before clean-up; an unset size (-1) reads as 65535.
    const std::size_t len = std::strlen(s.sig);
    if (len > static_cast<uint16_t>(s.arsize)) {
        s.arsize = static_cast<int16_t>(len);
    }
    if (s.outfile[0] == '\0') {
        copy_field(s.outfile, sizeof s.outfile, "SIGNATUR.H");
    }
}

}  // namespace hdrgen
