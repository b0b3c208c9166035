#include "davod/driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/hint.h"
#include "common/self_check.h"
#include "davod/args.h"
#include "davod/branding.h"
#include "davod/exit_codes.h"
#include "davod/lock_wait.h"
#include "davod/marked_function.h"
#include "davod/rebrand.h"
#include "davod/run_state.h"
#include "davod/signature_search.h"
#include "host/tools/file_lock.h"
#include "host/tools/host_clock.h"
#include "host/tools/mapping_guard.h"
#include "lib/record_layout.h"
#include "morvex.h"

namespace {

// Searches the target and brands it when the signature occurs exactly once.
int search_and_brand(RunState &run) {
    // Held from the search to the verification, so that two runs on one
    // target (two rules of a parallel build) never interleave.  Where the
    // target cannot be opened or its file system has no locks, the run goes
    // on and the search reports what it finds.
    file_lock::Exclusive lock;
    if (run.target_path &&
        lock.acquire(run.target_path->c_str(), lock_wait_ms()) == file_lock::Status::busy) {
        std::printf("Error - File (%s) is being branded by another process.\n", run.target_file);
        return davod::kExitFailed;
    }
    int count = 0;
    run.sig_offset = find_signature(run, &count);
    if (count == 0) {
        std::printf("Signature string (%s) not found.\n", run.search_sig);
        if (run.sig_offset == 0) {  // the whole file was searched
            morvex_common::hint(
                "davod",
                "%s holds no signature array with this signature: it is branded "
                "already (blkcheck checks it; davod --rebrand brands a changed one "
                "again), it was built without the header that hdrgen wrote, or "
                "hdrgen was given another signature (give davod the same with /s=)\n",
                run.target_file);
        }
        return davod::kExitFailed;
    }
    if (count == 1) {
        std::printf("Signature found at offset %ld.\n", static_cast<long>(run.sig_offset));
        return davod_file(run);
    }
    std::printf("Error, Signature found %d times.\n", count);
    std::printf("Make string longer or different.\n");
    return davod::kExitFailed;
}

}  // namespace

int davod_main(int argc, char **argv) {
    // A rebranding prints only its own lines: one per file.
    if (argc >= 2 && rebrand_request(argv[1])) {
        return rebrand_main(argc, argv);
    }
    std::printf("\nDavod ver 2.0 - %s.\n", "C program checkcode brander");
    const int64_t start = host_clock::now();

    const int self =
        morvex_common::check_self(argc, argv, "*** Warning, corrupted file (", ").***\n\a");
    // The target is read through mappings where a file shortened under them
    // can be survived; elsewhere it is read.
    (void)mapping_guard::install();
    if (argc < 2) {
        do_help();
        return davod::kExitFailed;
    }
    RunState run;
    // The banner above is the version.
    const InfoRequest info = info_request(run, argc, argv);
    if (info != InfoRequest::kNone) {
        if (info == InfoRequest::kHelp) {
            do_help();
            std::fflush(stdout);
            rebrand_help();
        }
        return morvex_common::after_self_check(self, davod::kExitOk);
    }

    set_defaults(run);
    const int refused = do_args(run, argc, argv);
    if (refused != 0) {
        return refused;
    }
    // The file's own mark settles the function, or refuses a /c= against it.
    if (take_marked_function(run) != 0) {
        std::printf("Exiting - operation not successful. \n");
        return morvex_common::after_self_check(self, davod::kExitFailed);
    }
    std::printf("Using function %s() for block check calculation.\n", run.blkfunction);
    run.siglen = static_cast<uint16_t>(std::strlen(run.search_sig));
    run.sig_hdr_len = static_cast<int16_t>(blk_layout::array_header_length(run.siglen));

    int result = davod::kExitOk;
    if (run.siglen < kMinSigLen) {
        std::printf("Error - Signature string (%s) must be at least (%d) chars.\n", run.search_sig,
                    kMinSigLen);
        result = davod::kExitBadCommandLine;
    } else {
        result = search_and_brand(run);
    }

    if (result != davod::kExitOk) {
        std::printf("Exiting - operation not successful. \n");
    } else {
        const auto elapsed = static_cast<int16_t>(host_clock::now() - start + 1);
        std::printf("%d seconds to brand %s. \n", static_cast<int>(elapsed), run.target_file);
        if (run.verbose_flag != 0) {
            show_record(&run.davod_rec);
        }
    }
    // A failed check of the program's own file decides the result, whatever
    // the branding did.
    return morvex_common::after_self_check(self, result);
}
