#include "davod/driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/hint.h"
#include "common/info_request.h"
#include "common/self_check.h"
#include "davod/args.h"
#include "davod/branding.h"
#include "davod/exit_codes.h"
#include "davod/finish.h"
#include "davod/lock_wait.h"
#include "davod/marked_function.h"
#include "davod/rebrand.h"
#include "davod/settings.h"
#include "davod/signature_search.h"
#include "davod/target_names.h"
#include "davod/target_scan.h"
#include "host/tools/file_lock.h"
#include "host/tools/host_clock.h"
#include "host/tools/mapping_guard.h"
#include "morvex.h"

namespace {

// Tells what the search found and brands the target when the signature
// occurs exactly once.
int brand_if_found_once(const Settings &run, FILE *stream, const SearchOutcome &search,
                        struct novblk *record) {
    int count = 0;
    const int32_t offset = report_search(run, search, &count);
    if (count == 0) {
        std::printf("Signature string (%s) not found.\n", run.search_sig);
        if (offset == 0) {  // the whole file was searched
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
        std::printf("Signature found at offset %ld.\n", static_cast<long>(offset));
        return davod_file(run, stream, offset, record, &search.value);
    }
    std::printf("Error, Signature found %d times.\n", count);
    std::printf("Make string longer or different.\n");
    return davod::kExitFailed;
}

// The target's update stream, closed at the end of the run.
struct TargetStream {
    FILE *stream;
    explicit TargetStream(FILE *f) : stream(f) {}
    ~TargetStream() {
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }
    TargetStream(const TargetStream &) = delete;
    TargetStream &operator=(const TargetStream &) = delete;
};

// The run once its command line is taken: the target read once (the
// search, and the mark on the way), then branded through the same stream.
int brand_target(Settings &run, struct novblk *record) {
    measure_signature(run);
    const bool searching = run.siglen >= kMinSigLen;
    // Held from the search to the verification, and until the stream is
    // closed, so that two runs on one target (two rules of a parallel build)
    // never interleave.  Where the target cannot be opened or its file
    // system has no locks, the run goes on and the search reports what it
    // finds.
    file_lock::Exclusive lock;
    const TargetStream target(searching ? open_target(run.target_path, "r+b") : nullptr);
    const bool running =
        searching && target.stream == nullptr && morvex_common::is_running_program(errno);
    const bool busy =
        searching && run.target_path &&
        lock.acquire(run.target_path->c_str(), lock_wait_ms()) == file_lock::Status::busy;
    const TargetScan scan = scan_target(run, target.stream, searching && !busy);

    // The file's own mark settles the function, or refuses a /c= against it.
    if (take_marked_function(run, scan.mark_read ? &scan.mark : nullptr) != 0) {
        return davod::kExitFailed;
    }
    std::printf("Using function %s() for block check calculation.\n", run.blkfunction);
    if (!searching) {
        std::printf("Error - Signature string (%s) must be at least (%d) chars.\n", run.search_sig,
                    kMinSigLen);
        return davod::kExitBadCommandLine;
    }
    if (busy) {
        std::printf("Error - File (%s) is being branded by another process.\n", run.target_file);
        return davod::kExitFailed;
    }
    const int result = brand_if_found_once(run, target.stream, scan.search, record);
    if (running) {
        morvex_common::hint_running_program("davod", run.target_file);
    }
    return result;
}

}  // namespace

int davod_main(int argc, char **argv) {
    // A rebranding or a finishing prints only its own lines: one per file.
    if (argc >= 2 && rebrand_request(argv[1])) {
        return rebrand_main(argc, argv);
    }
    if (argc >= 2 && finish_request(argv[1])) {
        return finish_main(argc, argv);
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
    // The banner above is the version.
    const morvex_common::InfoRequest info =
        morvex_common::info_request(argc, argv, names_target_file);
    if (info != morvex_common::InfoRequest::kNone) {
        if (info == morvex_common::InfoRequest::kHelp) {
            do_help();
            std::fflush(stdout);
            rebrand_help();
            finish_help();
        }
        return morvex_common::after_self_check(self, davod::kExitOk);
    }

    Settings run;
    set_defaults(run);
    const int refused = do_args(run, argc, argv);
    if (refused != 0) {
        return refused;
    }
    struct novblk record = {};
    const int result = brand_target(run, &record);
    if (result != davod::kExitOk) {
        std::printf("Exiting - operation not successful. \n");
    } else {
        const auto elapsed = static_cast<int16_t>(host_clock::now() - start + 1);
        std::printf("%d seconds to brand %s. \n", static_cast<int>(elapsed), run.target_file);
        if (run.verbose_flag != 0) {
            show_record(&record);
        }
    }
    // A failed check of the program's own file decides the result, whatever
    // the branding did.
    return morvex_common::after_self_check(self, result);
}
