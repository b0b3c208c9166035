// The check of one file: find its record windows, check the file against
// them, and say in one line whether it is unchanged, changed or carries no
// record.
#ifndef MORVEX_BLKCHECK_VERIFY_H
#define MORVEX_BLKCHECK_VERIFY_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "blkcheck/exit_codes.h"
#include "blkcheck/report.h"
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

// Checks the file at the host path, printed as name, in full: scans,
// judges, and reports unchanged, changed, no record or an error.
FileReport check_path(const std::string &name, const std::string &path,
                      const CheckFunction *function);

// Checks a file met in a folder: only a protected one (common/tree_rule.h)
// is checked in full; any other is skipped after reading what tells it apart.
FileReport check_in_tree(const std::string &name, const std::string &path,
                         const CheckFunction *function);

// The exit code of one file's result, alone or in a recursive run.
int exit_code(Result r);

// A name named on the command line: its host path and status, or nothing
// and the error report.
std::optional<std::string> resolve_named(const std::string &name,
                                         std::filesystem::file_status &status, FileReport &error);

// The check of one file named on the command line: resolves the name,
// checks it and prints its line.  Returns the verdict, or kExitError after a
// one-line error.
int check_file(const Settings &settings);

}  // namespace blkcheck

#endif
