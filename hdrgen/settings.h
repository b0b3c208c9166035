// The settings of a run: filled from the command line, completed by the
// defaults, read by the header writer.
#ifndef MORVEX_HDRGEN_SETTINGS_H
#define MORVEX_HDRGEN_SETTINGS_H

#include <cstdint>

#include "lib/record_layout.h"

namespace hdrgen {

// Room for the longest signature, one character more (so that a longer one
// is seen as too long) and the terminator.
constexpr int kSignatureField = blk_layout::kMaxSignatureLength + 2;

// Text settings are NUL-terminated fields; a longer value is cut to fit.
struct Settings {
    char sig[kSignatureField] = "";      // the signature, as check_signature accepts it
    char std_sig[kSignatureField] = "";  // the default signature
    char outfile[40] = "";               // name of the header file
    char blkfunction[32] = "";           // block check function that blkfunc names
    int16_t arsize = -1;                 // array size in bytes; -1 while not set
    uint8_t user_data_flag = 0;          // 1 once a user area is requested
    int16_t user_data_size = 0;          // size of the user area in bytes
    // The signature word was longer than sig and has been cleaned up whole
    // before it was stored, so that it is never silently cut to fit.
    bool sig_cleaned = false;
};

// Fills in what the command line left open.
void set_defaults(Settings &s);

}  // namespace hdrgen

#endif
