// Finishing a staged tree: "davod --finish FOLDER|FILE...".
//
// The last step of any release path that changes files after the build (a
// packager's strip and debug-information steps, an install that rewrites run
// paths, a build that never branded what it linked).  For each linked ELF or
// PE module that carries a protected module's mark (common/object_mark.h),
// in the sorted walk of blkcheck --recursive (common/tree_walk.h):
// a file that passes its check is left alone; a file changed after its
// branding is branded again from its record, as --rebrand does; a file never
// branded (its array still exactly as hdrgen wrote it) is branded, with the
// signature read from that array and the function from the mark; then the
// file is checked again.  A file that cannot be finished is named and left
// byte for byte as it was; a file without the mark is never opened for
// writing.
#ifndef MORVEX_DAVOD_FINISH_H
#define MORVEX_DAVOD_FINISH_H

#include <cstdint>
#include <string>

#include "common/block_functions.h"
#include "common/module_mark.h"
#include "davod/rebrand.h"

// Exit codes of a run.
enum FinishCode : int {
    kFinished = 0,     // every marked file passes its check
    kNotFinished = 1,  // a file could not be finished, or a name not found
    kFinishUsage = 2,  // a bad command line; no file was opened
};

// not_protected: a file whose mark says that nothing in it calls morvex()
// and that holds neither a record nor an array to brand.
enum class FinishResult { unchanged, rebranded, branded, failed, not_protected };

struct FinishOutcome {
    FinishResult result = FinishResult::failed;
    const morvex_common::BlockFunction *function = nullptr;  // all but failed
    std::string reason;                                      // failed: why
    bool running = false;  // failed: not opened for update, a program that is running
};

// Finishes the marked file at path (a host path) whose mark is given.  Prints
// nothing.
FinishOutcome finish_file(const std::string &path, const morvex_common::ModuleMark &mark,
                          const RebrandSettings &settings);

// True when the first argument asks for finishing: "--finish", unless a
// target of that name exists.
bool finish_request(const char *first);

// The whole run of "davod --finish ...": one line on standard output per
// file branded or rebranded, one line on standard error per file not
// finished, then the summary on standard output.
int finish_main(int argc, char **argv);

// The help lines of --finish (standard error, after davod's help).
void finish_help();

#endif
