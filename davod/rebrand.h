// Branding a branded file again: "davod --rebrand [/c=FUNCTION] FILE...".
//
// A file that was changed after branding (stripped, given a debug link, its
// run path rewritten) keeps its check record, but the record's length and
// check value no longer fit.  The signature is gone, so the record is found
// by its structure (common/record_scan.h): exactly one window whose offset
// field equals its position.  Its function comes from the module's mark
// (common/module_mark.h); /c= must agree with the mark, and only /c= lets a
// file without a mark be rebranded.  The user area stays; the record gets the
// new length and check value, and the file is verified as a branding is,
// under the same lock.  A refused file is left byte for byte as it was; a
// file whose new record fails to compute, write or verify gets its old
// record back.
#ifndef MORVEX_DAVOD_REBRAND_H
#define MORVEX_DAVOD_REBRAND_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/block_functions.h"
#include "davod/settings.h"

// Exit codes of one file (the run ends with the first file's nonzero one).
enum RebrandCode : int {
    kRebranded = 0,
    kRebrandRefused = 1,        // refused; the file is as it was
    kRebrandUsage = 2,          // a bad command line; no file was opened
    kRebrandCheckFailed = 253,  // the value did not compute or verify; old record back
    kRebrandWriteFailed = 252,  // the record could not be written; old record back
    kRebrandNoUpdate = 255,     // the file cannot be opened for update
};

struct RebrandSettings {
    const morvex_common::BlockFunction *function = nullptr;  // from /c=, or none
    int32_t lock_wait_ms = 0;
    file_check_fn file_check = morvex_common::tool_file_check;
};

struct RebrandOutcome {
    int code = kRebrandRefused;
    std::string reason;  // why not, when code is not kRebranded
    const morvex_common::BlockFunction *function = nullptr;
    int32_t offset = 0;    // the record's offset
    bool running = false;  // not opened for update: a program that is running
};

// The rebranding of the file at path, open for update in stream and locked:
// its one record window found, the function chosen, the record rewritten.
RebrandOutcome rebrand_stream(const std::string &path, FILE *stream,
                              const RebrandSettings &settings);

// Rebrands the file at path (a host path, taken as given).  Prints nothing.
RebrandOutcome rebrand_file(const std::string &path, const RebrandSettings &settings);

// True when the first argument asks for a rebranding: "--rebrand", unless a
// target of that name exists.
bool rebrand_request(const char *first);

// The whole run of "davod --rebrand ...": one line on standard output per
// rebranded file, one line on standard error per file that is not.
int rebrand_main(int argc, char **argv);

// The help lines of --rebrand (standard error, after davod's help).
void rebrand_help();

#endif
