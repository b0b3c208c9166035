// The settings of a run: filled from the command line, completed by the
// defaults, read by the header writer.
#ifndef MORVEX_HDRGEN_SETTINGS_H
#define MORVEX_HDRGEN_SETTINGS_H

#include <cstdint>

namespace hdrgen {

// Text settings are NUL-terminated fields; a longer value is cut to fit.
struct Settings {
    char sig[42] = "";           // the signature; check_signature accepts 8 to 40 characters
    char std_sig[42] = "";       // the default signature
    char outfile[40] = "";       // name of the header file
    char blkfunction[32] = "";   // block check function that blkfunc names
    int16_t arsize = -1;         // array size in bytes; -1 while not set
    uint8_t user_data_flag = 0;  // 1 once a user area is requested
    int16_t user_data_size = 0;  // size of the user area in bytes
    // The signature word was longer than sig and has been cleaned up whole
    // before it was stored, so that it is never silently cut to fit.
    bool sig_cleaned = false;
};

// Fills in what the command line left open.
void set_defaults(Settings &s);

}  // namespace hdrgen

#endif
