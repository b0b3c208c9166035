#include "blkcheck/verify.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/module_mark.h"
#include "common/tool_file_check.h"
#include "common/tree_walk.h"
#include "host/tools/dos_names.h"
#include "morvex.h"

namespace blkcheck {
namespace {

// Stream buffer for the file check, as the tools use for their own.
constexpr uint16_t kCheckBuffer = 8000;

std::span<const CheckFunction> functions_to_try(const CheckFunction *one) {
    return one != nullptr ? std::span<const CheckFunction>(one, 1)
                          : morvex_common::block_functions();
}

// The function to check with: /c=, which must agree with the file's mark,
// else the one the mark names, else each of the three.  False after a line
// saying that /c= contradicts the mark.
bool marked_function_agrees(const char *name, const morvex_common::ModuleMark &mark,
                            const CheckFunction **function) {
    const morvex_common::MarkedFunction marked = morvex_common::marked_function(mark);
    if (*function == nullptr) {
        if (marked.reading == morvex_common::MarkReading::kOne) {
            *function = marked.function;
        }
        return true;
    }
    if (marked.reading == morvex_common::MarkReading::kNone ||
        (marked.candidates & morvex_common::function_bit(*function)) != 0) {
        return true;
    }
    printf("Error, %s is marked as built with %s, not /c=%s.\n", name,
           morvex_common::function_names(marked.candidates).c_str(), (*function)->name);
    return false;
}

}  // namespace

Outcome judge(const std::string &host_name, const RecordWindows &windows,
              const CheckFunction *function) {
    Outcome out;
    for (const int32_t offset : windows.exact) {
        for (const CheckFunction &f : functions_to_try(function)) {
            uint32_t value = 0;
            unsigned char record[BLK_RECORD_SIZE];
            const int status = morvex_common::tool_file_check(host_name.c_str(), offset,
                                                              kCheckBuffer, f.fn, &value, record);
            if (status == 0) {
                return {kUnchanged, &f, offset, 0};
            }
            if (status > 0) {
                return {kNoRecord, nullptr, offset, status};
            }
            if (out.verdict == kNoRecord) {
                out = {kChanged, nullptr, offset, status};
            }
        }
    }
    if (out.verdict == kNoRecord && !windows.misfit.empty()) {
        out = {kChanged, nullptr, windows.misfit.front(), BLK_ERR_FILE_SIZE};
    }
    return out;
}

Result check_path(const std::string &name_text, const std::string &path,
                  const CheckFunction *function, bool skip_unrecorded) {
    // /c= must agree with the file's mark; without /c= the mark names it.
    const char *name = name_text.c_str();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<uintmax_t>(INT32_MAX)) {
        if (!ec && skip_unrecorded) {
            return Result::skipped;
        }
        printf("Error, %s cannot be checked: files of 2 GiB or more carry no record.\n", name);
        return Result::error;
    }
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        printf("Error, can't open %s.\n", name);
        return Result::error;
    }
    RecordWindows windows;
    morvex_common::ModuleMark mark;
    bool read_ok = morvex_common::scan_record_windows(f, static_cast<int32_t>(size), windows);
    // Inside a folder a file without a record is passed over unread further.
    const bool skip = read_ok && skip_unrecorded && windows.exact.empty() && windows.misfit.empty();
    read_ok =
        read_ok && (skip || morvex_common::scan_module_mark(f, static_cast<int32_t>(size), mark));
    fclose(f);
    // Only a failing device, or a file shortened since it was measured,
    // refuses the read of a file that opened.
    if (!read_ok) {
        printf("Error, can't read %s.\n", name);
        return Result::error;
    }
    if (skip) {
        return Result::skipped;
    }
    if (!marked_function_agrees(name, mark, &function)) {
        return Result::error;
    }

    const Outcome out = judge(path, windows, function);
    if (out.status > 0) {
        printf("Error, can't check %s: %s.\n", name, get_blk_err_msg(out.status));
        return Result::error;
    }
    switch (out.verdict) {
        case kUnchanged:
            printf("%s: unchanged (%s, record at offset %ld).\n", name, out.function->name,
                   static_cast<long>(out.offset));
            break;
        case kChanged:
            printf("%s: changed (%s, record at offset %ld).\n", name, get_blk_err_msg(out.status),
                   static_cast<long>(out.offset));
            break;
        case kNoRecord:
            printf("%s: carries no check record.\n", name);
            return Result::no_record;
    }
    // A module with a mark but without the check code never checks itself.
    if ((mark.chosen | mark.linked) != 0 && !mark.check_code) {
        printf("%s: holds no check code: nothing in it calls morvex().\n", name);
    }
    return out.verdict == kUnchanged ? Result::unchanged : Result::changed;
}

namespace {

// The counts of a recursive run, by result.
struct Tally {
    int32_t counts[5] = {};

    void add(Result r) { ++counts[static_cast<int>(r)]; }
    int32_t operator[](Result r) const { return counts[static_cast<int>(r)]; }
};

constexpr int exit_code(Result r) {
    switch (r) {
        case Result::unchanged:
        case Result::skipped:
            return kUnchanged;
        case Result::changed:
            return kChanged;
        case Result::no_record:
        case Result::error:
            break;
    }
    return kNoRecord;
}

// A name named on the command line: its host path, or nothing after a
// one-line error.
std::optional<std::string> resolve_named(const char *name, std::filesystem::file_status &status) {
    auto resolved = dos_names::resolve(name, {.exe_fallback = true});
    if (!resolved) {
        printf("Error, %s names more than one file.\n", name);
        return std::nullopt;
    }
    std::error_code ec;
    status = std::filesystem::status(*resolved, ec);
    if (ec || !std::filesystem::exists(status)) {
        printf("Error, %s not found.\n", name);
        return std::nullopt;
    }
    return resolved;
}

// Every file in the folder and below, in the order of the sorted listings;
// links, devices and pipes are passed over.
void walk(const std::string &name, const std::string &path, const CheckFunction *function,
          Tally &tally) {
    morvex_common::walk_tree(
        name, path,
        [&](const std::string &file_name, const std::string &file_path) {
            tally.add(check_path(file_name, file_path, function, true));
        },
        [&](const std::string &folder_name, const std::string &) {
            printf("Error, can't read %s.\n", folder_name.c_str());
            tally.add(Result::error);
        });
}

int check_recursive(const Settings &settings) {
    Tally tally;
    for (const std::string &name : settings.names) {
        std::filesystem::file_status status;
        const auto path = resolve_named(name.c_str(), status);
        if (!path) {
            tally.add(Result::error);
        } else if (std::filesystem::is_directory(status)) {
            walk(name, *path, settings.function, tally);
        } else if (std::filesystem::is_regular_file(status)) {
            tally.add(check_path(name, *path, settings.function, false));
        } else {
            printf("Error, %s is not a file.\n", name.c_str());
            tally.add(Result::error);
        }
    }
    printf("Summary: %ld unchanged, %ld changed, %ld without a record, %ld errors, %ld skipped.\n",
           static_cast<long>(tally[Result::unchanged]), static_cast<long>(tally[Result::changed]),
           static_cast<long>(tally[Result::no_record]), static_cast<long>(tally[Result::error]),
           static_cast<long>(tally[Result::skipped]));
    int worst = kUnchanged;
    for (const Result r : {Result::changed, Result::no_record, Result::error}) {
        if (tally[r] > 0 && exit_code(r) > worst) {
            worst = exit_code(r);
        }
    }
    // A tree without a single protected file is not a passed check.
    const int32_t checked = tally[Result::unchanged] + tally[Result::changed] +
                            tally[Result::no_record] + tally[Result::error];
    return checked == 0 ? kNoRecord : worst;
}

}  // namespace

int check_file(const Settings &settings) {
    if (settings.recursive) {
        return check_recursive(settings);
    }
    const char *name = settings.names.front().c_str();
    std::filesystem::file_status status;
    const auto path = resolve_named(name, status);
    if (!path) {
        return kExitError;
    }
    if (!std::filesystem::is_regular_file(status)) {
        printf("Error, %s is not a file.\n", name);
        return kExitError;
    }
    return exit_code(check_path(settings.names.front(), *path, settings.function, false));
}

}  // namespace blkcheck
