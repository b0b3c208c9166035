/*
 * Turns one FileReport into a text line or a JSON object, as Settings.json chooses, and prints the
 * closing tally in the same form. print_report filters first: a skipped file prints nothing, and
 * with quiet an unchanged file prints only when it carries the no-check-code warning. error_report
 * builds the report for a file that could not be checked, carrying its prepared error line.
 */
#include "blkcheck/report.h"

#include <cstdio>
#include <utility>

#include "blkcheck/json_text.h"
#include "morvex.h"

namespace blkcheck {
namespace {

constexpr const char *kNoCheckCode = "holds no check code: nothing in it calls morvex()";

// Any value that matches no case, skipped included, leaves the switch and returns "skipped", so
// every call yields a word.
const char *verdict_word(Result r) {
    switch (r) {
        case Result::unchanged:
            return "unchanged";
        case Result::changed:
            return "changed";
        case Result::no_record:
            return "no_record";
        case Result::error:
            return "error";
        case Result::skipped:
            break;
    }
    return "skipped";
}

void print_text(const FileReport &r, bool quiet) {
    const char *name = r.name.c_str();
    switch (r.result) {
        case Result::unchanged:
            if (!quiet) {
                // This reads r.function->name, so an unchanged report must carry a non-null
                // function; the offset is cast to long to match %ld.
                printf("%s: unchanged (%s, record at offset %ld).\n", name, r.function->name,
                       static_cast<long>(r.offset));
            }
            break;
        case Result::changed:
            // A changed line names the failure through get_blk_err_msg(r.status) instead of the
            // function used.
            printf("%s: changed (%s, record at offset %ld).\n", name, get_blk_err_msg(r.status),
                   static_cast<long>(r.offset));
            break;
        case Result::no_record:
            printf("%s: carries no check record.\n", name);
            break;
        case Result::error:
            // An error report prints its prepared line as it stands, without the name prefix the
            // other results get.
            printf("%s\n", r.error.c_str());
            break;
        case Result::skipped:
            break;
    }
    // With quiet, an unchanged file that holds no check code reaches here after a silent unchanged
    // case, so this warning is its only line.
    if (r.no_check_code) {
        printf("%s: %s.\n", name, kNoCheckCode);
    }
}

// {"path": ..., "verdict": ..., "function": ..., "offset": ..., "status": ...,
//  "warning": ...}: every key on every line, null where it has no value.
void print_json(const FileReport &r) {
    // An offset is given only with a verdict, and a function only when unchanged; a changed file
    // therefore has a number for offset but null for function.
    const bool verdict = r.result == Result::unchanged || r.result == Result::changed;
    const std::string function =
        r.result == Result::unchanged ? json_string(r.function->name) : "null";
    const std::string offset = verdict ? std::to_string(r.offset) : "null";
    std::string status = "null";
    // status carries the failure text for changed and the error line for error, and stays null for
    // unchanged and no_record.
    if (r.result == Result::changed) {
        status = json_string(get_blk_err_msg(r.status));
    } else if (r.result == Result::error) {
        status = json_string(r.error);
    }
    const std::string warning = r.no_check_code ? json_string(kNoCheckCode) : "null";
    printf(
        "{\"path\":%s,\"verdict\":\"%s\",\"function\":%s,\"offset\":%s,\"status\":%s,"
        "\"warning\":%s}\n",
        json_string(r.name).c_str(), verdict_word(r.result), function.c_str(), offset.c_str(),
        status.c_str(), warning.c_str());
}

}  // namespace

// Only name, result and error are set; function stays as FileReport defaults it, which print_json
// never reads for an error.
FileReport error_report(const std::string &name, std::string line) {
    FileReport r;
    r.name = name;
    r.result = Result::error;
    r.error = std::move(line);
    return r;
}

void print_report(const FileReport &report, const Settings &settings) {
    if (report.result == Result::skipped ||
        (settings.quiet && report.result == Result::unchanged && !report.no_check_code)) {
        return;
    }
    if (settings.json) {
        print_json(report);
    } else {
        print_text(report, settings.quiet);
    }
}

void print_summary(const Tally &tally, const Settings &settings) {
    // The tally is indexed by Result, and each count is widened to long to match %ld in both
    // forms.
    const auto count = [&](Result r) { return static_cast<long>(tally[r]); };
    if (settings.json) {
        printf(
            "{\"summary\":{\"unchanged\":%ld,\"changed\":%ld,\"no_record\":%ld,"
            "\"errors\":%ld,\"skipped\":%ld}}\n",
            count(Result::unchanged), count(Result::changed), count(Result::no_record),
            count(Result::error), count(Result::skipped));
        return;
    }
    printf("Summary: %ld unchanged, %ld changed, %ld without a record, %ld errors, %ld skipped.\n",
           count(Result::unchanged), count(Result::changed), count(Result::no_record),
           count(Result::error), count(Result::skipped));
}

}  // namespace blkcheck
