/*
 * Answers --mark one name at a time. Each name is resolved and checked to exist as a regular file
 * under 2 GiB. The open file is then scanned for a module mark, and one line is printed saying
 * whether it is marked and which functions the mark names. print_marks keeps the highest exit code
 * over all names, so an error (2) outranks an unmarked file (1), which outranks every file being
 * marked (0).
 */
#include "blkcheck/mark_query.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "blkcheck/exit_codes.h"
#include "common/module_mark.h"
#include "host/tools/dos_names.h"

namespace blkcheck {
namespace {

// kExitUnchanged marked, kExitChanged no mark, kExitError after an error line.
int print_mark(const char *name) {
    // An empty result from resolve is reported as the name standing for more than one file.
    const auto path = dos_names::resolve(name, {.exe_fallback = true});
    if (!path) {
        printf("Error, %s names more than one file.\n", name);
        return kExitError;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(*path, ec);
    if (ec || !std::filesystem::exists(status)) {
        printf("Error, %s not found.\n", name);
        return kExitError;
    }
    if (!std::filesystem::is_regular_file(status)) {
        printf("Error, %s is not a file.\n", name);
        return kExitError;
    }
    const auto size = std::filesystem::file_size(*path, ec);
    // The size goes on to the scan as an int32_t, so anything above INT32_MAX is refused before
    // the cast could wrap.
    if (ec || size > static_cast<uintmax_t>(INT32_MAX)) {
        printf("Error, %s cannot be read: files of 2 GiB or more carry no mark.\n", name);
        return kExitError;
    }
    FILE *f = fopen(path->c_str(), "rb");
    if (f == nullptr) {
        printf("Error, can't open %s.\n", name);
        return kExitError;
    }
    morvex_common::ModuleMark mark;
    const bool read_ok = morvex_common::scan_module_mark(f, static_cast<int32_t>(size), mark);
    fclose(f);
    if (!read_ok) {
        printf("Error, can't read %s.\n", name);
        return kExitError;
    }
    const morvex_common::MarkedFunction marked = morvex_common::marked_function(mark);
    // With no function read from the mark, check_code decides: without it the file counts as
    // unmarked (exit 1), with it the file is marked but names no function (exit 0).
    if (marked.reading == morvex_common::MarkReading::kNone) {
        if (!mark.check_code) {
            printf("%s: carries no mark.\n", name);
            return kExitChanged;
        }
        printf("%s: marked (no function).\n", name);
        return kExitUnchanged;
    }
    printf("%s: marked (%s).\n", name, morvex_common::function_names(marked.candidates).c_str());
    return kExitUnchanged;
}

}  // namespace

int print_marks(const std::vector<std::string> &names) {
    int worst = kExitUnchanged;
    for (const std::string &name : names) {
        const int code = print_mark(name.c_str());
        // Every name is handled even after an error, so each one gets its line and the worst code
        // wins.
        worst = code > worst ? code : worst;
    }
    return worst;
}

}  // namespace blkcheck
