/*
 * Gives a run's Settings their defaults and derives the signature's measurements from search_sig;
 * measure_signature has to run after search_sig is final, since siglen and sig_hdr_len are not
 * kept in step with it.
 */
#include "davod/settings.h"

#include <cstdio>
#include <cstring>

#include "common/default_signature.h"
#include "lib/record_layout.h"

void set_defaults(Settings &run) {
    morvex_common::default_signature(run.search_sig, sizeof run.search_sig);
    std::snprintf(run.blkfunction, sizeof run.blkfunction, "%s", "chksum32");
    run.block_fn = chksum32;
    run.user_string[0] = '\0';
    run.user_file[0] = '\0';
}

void measure_signature(Settings &run) {
    // search_sig is a terminated array of kSearchSigSize bytes, so its length fits the 16-bit
    // field.
    run.siglen = static_cast<uint16_t>(std::strlen(run.search_sig));
    run.sig_hdr_len = static_cast<int16_t>(blk_layout::array_header_length(run.siglen));
}
