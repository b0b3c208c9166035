// What blkcheck says about one file, and how it prints it: the text lines,
// or with --json one JSON object per line.
#ifndef MORVEX_BLKCHECK_REPORT_H
#define MORVEX_BLKCHECK_REPORT_H

#include <cstdint>
#include <string>

#include "blkcheck/settings.h"

namespace blkcheck {

// How the check of one file ended, for the summary of a recursive run.
enum class Result { unchanged, changed, no_record, error, skipped };

struct FileReport {
    std::string name;  // as typed, or the folder as typed and the path below
    Result result = Result::skipped;
    const CheckFunction *function = nullptr;  // unchanged: the function that verified
    int32_t offset = 0;                       // unchanged, changed: the record's offset
    int status = 0;                           // changed: the file check's status (-1 or -2)
    std::string error;                        // error: the whole line, without its newline
    bool no_check_code = false;               // marked, but nothing in it calls morvex()
};

// A report of the error in line (the whole line, without its newline).
FileReport error_report(const std::string &name, std::string line);

// The counts of a recursive run, by result.
struct Tally {
    int32_t counts[5] = {};

    void add(Result r) { ++counts[static_cast<int>(r)]; }
    int32_t operator[](Result r) const { return counts[static_cast<int>(r)]; }
};

// Prints the report's lines in the form that settings ask for; nothing for a
// skipped file, nor with --quiet for an unchanged one.
void print_report(const FileReport &report, const Settings &settings);

// Prints the summary line of a recursive run.
void print_summary(const Tally &tally, const Settings &settings);

}  // namespace blkcheck

#endif
