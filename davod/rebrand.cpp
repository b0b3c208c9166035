/*
 * Brands branded files again. rebrand_main parses /c= and the file arguments. For each file,
 * rebrand_file goes through on_locked_file to get the lock and an update stream. rebrand_stream
 * then finds the single record window, chooses the function from the mark and /c=, and hands off
 * to update_record. The tool checks its own file first, and after_self_check folds that result
 * into the exit code. Each file gets one output line, and the exit code is the first nonzero
 * per-file code.
 */
#include "davod/rebrand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ascii_text.h"
#include "common/hint.h"
#include "common/module_mark.h"
#include "common/record_scan.h"
#include "common/self_check.h"
#include "davod/lock_wait.h"
#include "davod/record_update.h"
#include "davod/target_names.h"
#include "host/tools/mapping_guard.h"
#include "lib/record_layout.h"
#include "morvex.h"

using morvex_common::BlockFunction;

namespace {

// This builds the list for a refusal message: {512, 8192} gives "512, 8192".
std::string offsets_text(const std::vector<int32_t> &offsets) {
    std::string text;
    for (const int32_t offset : offsets) {
        text += text.empty() ? "" : ", ";
        text += std::to_string(offset);
    }
    return text;
}

// Every window whose offset field equals its position, in file order.
std::vector<int32_t> candidates(const morvex_common::RecordWindows &windows) {
    // Exact and misfit windows are merged and sorted, so two candidates of either kind make the
    // file ambiguous; neither kind is preferred.
    std::vector<int32_t> all = windows.exact;
    all.insert(all.end(), windows.misfit.begin(), windows.misfit.end());
    std::sort(all.begin(), all.end());
    return all;
}

// The function to brand with, from the mark and /c=; nullptr with the reason
// in *why.
const BlockFunction *choose_function(const morvex_common::ModuleMark &mark,
                                     const BlockFunction *given, std::string *why) {
    const morvex_common::MarkedFunction marked = morvex_common::marked_function(mark);
    const std::string names = morvex_common::function_names(marked.candidates);
    // /c= is taken unless the mark names functions and /c= is not among them. When the mark names
    // nothing, /c= is taken as given.
    if (given != nullptr) {
        if (marked.reading != morvex_common::MarkReading::kNone &&
            (marked.candidates & morvex_common::function_bit(given)) == 0) {
            *why = "the file is marked as built with " + names + ", not /c=" + given->name;
            return nullptr;
        }
        return given;
    }
    // Without /c=, only a mark that names exactly one function is enough.
    switch (marked.reading) {
        case morvex_common::MarkReading::kOne:
            return marked.function;
        case morvex_common::MarkReading::kAmbiguous:
            *why = "the file links " + names + "; name its function with /c=";
            return nullptr;
        case morvex_common::MarkReading::kNone:
            break;
    }
    *why = "the file carries no mark of its block check function; name it with /c=";
    return nullptr;
}

}  // namespace

RebrandOutcome rebrand_stream(const std::string &path, FILE *stream,
                              const RebrandSettings &settings) {
    const int32_t length = blk_fsize(stream);
    // blk_fsize gives a negative length for a file too large for an int32_t, and no record offset
    // could address such a file.
    if (length < 0) {
        return refused(kRebrandRefused, "files of 2 GiB or more carry no record");
    }
    morvex_common::RecordWindows windows;
    morvex_common::ModuleMark mark;
    // Both scans read from the rewound stream, and a failure in either one refuses before anything
    // is written.
    if (std::fseek(stream, 0, SEEK_SET) != 0 ||
        !morvex_common::scan_record_windows(stream, length, windows) ||
        !morvex_common::scan_module_mark(stream, length, mark)) {
        return refused(kRebrandRefused, "read error");
    }
    const std::vector<int32_t> found = candidates(windows);
    if (found.empty()) {
        return refused(kRebrandRefused, "no check record found");
    }
    // Several windows are refused and listed rather than guessed between, e.g. "2 candidate check
    // records, at offsets 512, 8192".
    if (found.size() > 1) {
        return refused(kRebrandRefused, std::to_string(found.size()) +
                                            " candidate check records, at offsets " +
                                            offsets_text(found));
    }
    const int32_t offset = found.front();
    std::string why;
    const BlockFunction *function = choose_function(mark, settings.function, &why);
    if (function == nullptr) {
        return refused(kRebrandRefused, why);
    }
    // The whole record block must lie inside the file before update_record rewrites it.
    if (!blk_layout::record_block_is_full(length, offset)) {
        return refused(kRebrandRefused, "the record at offset " + std::to_string(offset) +
                                            " is too near the end of the file");
    }
    return update_record(path, stream, length, offset, function, settings);
}

RebrandOutcome rebrand_file(const std::string &path, const RebrandSettings &settings) {
    return on_locked_file(path, settings,
                          [&](FILE *stream) { return rebrand_stream(path, stream, settings); });
}

bool rebrand_request(const char *first) {
    if (std::strcmp(first, "--rebrand") != 0) {
        return false;
    }
    // When resolve_target finds a file for this name, the argument is taken as a target rather
    // than the option.
    return !target_is_file(resolve_target("--REBRAND"));
}

void rebrand_help() {
    std::fprintf(stderr,
                 "Also:  davod --rebrand [/c=FUNCTION] FILE...\n"
                 "   brands branded files again after strip, objcopy or a run path change;\n"
                 "   the function comes from the file's mark, or from /c= (see davod(1)).\n");
}

int rebrand_main(int argc, char **argv) {
    // A failed self-check only gives a warning here; after_self_check settles what it does to the
    // final code.
    const int self = morvex(blk_self_path(argv[0]), morvex_common::kSelfCheckBuffer);
    if (self != 0) {
        std::fprintf(stderr, "*** Warning, corrupted file (%s).***\n", get_blk_err_msg(self));
    }
    (void)mapping_guard::install();

    RebrandSettings settings;
    settings.lock_wait_ms = lock_wait_ms();
    std::vector<std::string> files;
    // Arguments start at 2, after the program name and "--rebrand". A /c= applies to every file
    // wherever it appears, and a later one overrides an earlier one.
    for (int i = 2; i < argc; ++i) {
        const char *arg = argv[i];
        if (morvex_common::starts_with_ignore_case(arg, "/c=")) {
            settings.function = morvex_common::find_block_function(arg + 3);
            if (settings.function == nullptr) {
                std::fprintf(stderr,
                             "Error, unknown block check function (%s): crc32, chksum8 or "
                             "chksum32.\n",
                             arg + 3);
                // An unknown function ends the run before any file is opened.
                return kRebrandUsage;
            }
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "Error, --rebrand needs a file.\n");
        rebrand_help();
        return kRebrandUsage;
    }
    int result = kRebranded;
    for (const std::string &file : files) {
        const RebrandOutcome out = rebrand_file(file, settings);
        if (out.code == kRebranded) {
            std::printf("%s: rebranded (%s)\n", file.c_str(), out.function->name);
        } else {
            std::fprintf(stderr, "Error, %s not rebranded: %s.\n", file.c_str(),
                         out.reason.c_str());
            if (out.running) {
                morvex_common::hint_running_program("davod", file.c_str());
            }
            // Only the first failure's code is kept, and the files after it are still processed.
            if (result == kRebranded) {
                result = out.code;
            }
        }
    }
    // The per-file lines on standard output are flushed before after_self_check computes the exit
    // code.
    std::fflush(stdout);
    return morvex_common::after_self_check(self, result);
}
