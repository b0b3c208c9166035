// The check of one file: find its record windows, check the file against
// them, and say in one line whether it is unchanged, changed or carries no
// record.
#ifndef MORVEX_BLKCHECK_VERIFY_H
#define MORVEX_BLKCHECK_VERIFY_H

#include <cstdint>
#include <string>

#include "blkcheck/exit_codes.h"
#include "blkcheck/settings.h"
#include "common/record_scan.h"

namespace blkcheck {

using morvex_common::RecordWindows;

// Exit codes of a run that reaches a verdict.
enum Verdict : int {
    kUnchanged = kExitUnchanged,
    kChanged = kExitChanged,
    kNoRecord = kExitNoRecord
};

struct Outcome {
    Verdict verdict = kNoRecord;
    const CheckFunction *function = nullptr;  // kUnchanged: the function that verified
    int32_t offset = 0;                       // kUnchanged, kChanged: the record's offset
    int status = 0;  // kChanged: the file check's status (-1 or -2); > 0: a read failure
};

// Checks host_name against the windows found in it, with the function that
// settings names or each of the three.  Any exact window that verifies makes
// the file unchanged (the first one in file order, the first function in the
// order crc32, chksum8, chksum32); otherwise an exact window makes it changed
// (check value differs), else a misfit window (length differs).  A positive
// status is a failure to read the file.
Outcome judge(const std::string &host_name, const RecordWindows &windows,
              const CheckFunction *function);

// How the check of one file ended, for the summary of a recursive run.
enum class Result { unchanged, changed, no_record, error, skipped };

// Checks the file at the host path, printed as name: scans, judges and
// prints one line.  With skip_unrecorded, a file that holds no record window
// (or cannot hold one) prints nothing and is skipped.
Result check_path(const std::string &name, const std::string &path, const CheckFunction *function,
                  bool skip_unrecorded);

// The whole run: resolves the names, checks each file (walking the folders of
// a recursive run) and prints one line each, then a recursive run's summary.
// Returns the verdict, or kExitError after a one-line error; a recursive run the
// highest over its files.
int check_file(const Settings &settings);

}  // namespace blkcheck

#endif
