#include "davod/driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/self_check.h"
#include "davod/args.h"
#include "davod/branding.h"
#include "davod/settings.h"
#include "davod/signature_search.h"
#include "host_clock.h"
#include "lib/record_layout.h"
#include "morvex.h"

namespace {

// Searches the target and brands it when the signature occurs exactly once.
int search_and_brand() {
    int count = 0;
    sig_offset = find_signature(target_file, search_sig, &count);
    if (count == 0) {
        std::printf("Signature string (%s) not found.\n", search_sig);
        return 1;
    }
    if (count == 1) {
        std::printf("Signature found at offset %ld.\n", static_cast<long>(sig_offset));
        return davod_file(target_file, sig_offset);
    }
    std::printf("Error, Signature found %d times.\n", count);
    std::printf("Make string longer or different.\n");
    return 1;
}

}  // namespace

int davod_main(int argc, char **argv) {
    std::printf("\nDavod ver 2.0 - %s.\n", "C program checkcode brander");
    const int64_t start = host_clock::now();

    const int self =
        morvex_common::check_self(argc, argv, "*** Warning, corrupted file (", ").***\n\a");
    if (argc < 2) {
        do_help();
        return 1;
    }

    set_defaults();
    const int refused = do_args(argc, argv);
    if (refused != 0) {
        return refused;
    }
    std::printf("Using function %s() for block check calculation.\n", blkfunction);
    siglen = static_cast<uint16_t>(std::strlen(search_sig));
    sig_hdr_len = static_cast<int16_t>(blk_layout::array_header_length(siglen));

    int status = 0;
    if (siglen < kMinSigLen) {
        std::printf("Error - Signature string (%s) must be at least (%d) chars.\n", search_sig,
                    kMinSigLen);
        status = 2;
    } else {
        status = search_and_brand();
    }

    if (status != 0) {
        std::printf("Exiting - operation not successful. \n");
    } else {
        const auto elapsed = static_cast<int16_t>(host_clock::now() - start + 1);
        std::printf("%d seconds to brand %s. \n", static_cast<int>(elapsed), target_file);
        if (verbose_flag != 0) {
            show_record(&davod_rec);
        }
    }
    // A failed check of the program's own file decides the result, whatever
    // the branding did.
    return morvex_common::after_self_check(self, status);
}
