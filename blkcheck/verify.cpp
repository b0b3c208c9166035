#include "blkcheck/verify.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/module_mark.h"
#include "common/tool_file_check.h"
#include "common/tree_rule.h"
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

// A printf-style line, for a report's error.
std::string line(const char *format, const char *a, const char *b = "", const char *c = "") {
    const int n = snprintf(nullptr, 0, format, a, b, c);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    (void)snprintf(out.data(), out.size() + 1, format, a, b, c);
    return out;
}

// The function to check with: /c=, which must agree with the file's mark,
// else the one the mark names, else each of the three.  False after an error
// saying that /c= contradicts the mark.
bool marked_function_agrees(FileReport &report, const morvex_common::ModuleMark &mark,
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
    report.result = Result::error;
    report.error =
        line("Error, %s is marked as built with %s, not /c=%s.", report.name.c_str(),
             morvex_common::function_names(marked.candidates).c_str(), (*function)->name);
    return false;
}

FileReport error_of(const std::string &name, const char *format) {
    return blkcheck::error_report(name, line(format, name.c_str()));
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

FileReport check_path(const std::string &name, const std::string &path,
                      const CheckFunction *function) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<uintmax_t>(INT32_MAX)) {
        return error_of(name,
                        "Error, %s cannot be checked: files of 2 GiB or more carry no record.");
    }
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return error_of(name, "Error, can't open %s.");
    }
    RecordWindows windows;
    morvex_common::ModuleMark mark;
    const bool read_ok =
        morvex_common::scan_record_windows(f, static_cast<int32_t>(size), windows) &&
        morvex_common::scan_module_mark(f, static_cast<int32_t>(size), mark);
    fclose(f);
    // Only a failing device, or a file shortened since it was measured,
    // refuses the read of a file that opened.
    if (!read_ok) {
        return error_of(name, "Error, can't read %s.");
    }
    FileReport report;
    report.name = name;
    // /c= must agree with the file's mark; without /c= the mark names it.
    if (!marked_function_agrees(report, mark, &function)) {
        return report;
    }
    const Outcome out = judge(path, windows, function);
    if (out.status > 0) {
        report.result = Result::error;
        report.error =
            line("Error, can't check %s: %s.", name.c_str(), get_blk_err_msg(out.status));
        return report;
    }
    report.offset = out.offset;
    switch (out.verdict) {
        case kUnchanged:
            report.result = Result::unchanged;
            report.function = out.function;
            break;
        case kChanged:
            report.result = Result::changed;
            report.status = out.status;
            break;
        case kNoRecord:
            report.result = Result::no_record;
            return report;
    }
    // A module with a mark but without the check code never checks itself.
    report.no_check_code = (mark.chosen | mark.linked) != 0 && !mark.check_code;
    return report;
}

FileReport check_in_tree(const std::string &name, const std::string &path,
                         const CheckFunction *function) {
    FileReport skipped;
    skipped.name = name;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file removed since the folder was listed is no longer in the tree
    // (a package manager at work): passed over like one never listed.
    if (ec == std::errc::no_such_file_or_directory) {
        return skipped;
    }
    if (ec) {
        return error_of(name, "Error, can't read %s.");
    }
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return error_of(name, "Error, can't open %s.");
    }
    // The reads are few and placed, or large: the stream's own buffer
    // would only copy them.
    (void)setvbuf(f, nullptr, _IONBF, 0);
    morvex_common::TreeMember member;
    const bool read_ok = morvex_common::classify_tree_member(f, static_cast<int64_t>(size), member);
    fclose(f);
    if (!read_ok) {
        return error_of(name, "Error, can't read %s.");
    }
    if (member.role == morvex_common::TreeRole::kSkip) {
        return skipped;
    }
    return check_path(name, path, function);
}

int exit_code(Result r) {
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

std::optional<std::string> resolve_named(const std::string &name,
                                         std::filesystem::file_status &status, FileReport &error) {
    auto resolved = dos_names::resolve(name.c_str(), {.exe_fallback = true});
    if (!resolved) {
        error = error_of(name, "Error, %s names more than one file.");
        return std::nullopt;
    }
    std::error_code ec;
    status = std::filesystem::status(*resolved, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = error_of(name, "Error, %s not found.");
        return std::nullopt;
    }
    return resolved;
}

int check_file(const Settings &settings) {
    const std::string &name = settings.names.front();
    std::filesystem::file_status status;
    FileReport report;
    const auto path = resolve_named(name, status, report);
    if (path && !std::filesystem::is_regular_file(status)) {
        report = error_of(name, "Error, %s is not a file.");
    } else if (path) {
        report = check_path(name, *path, settings.function);
    }
    print_report(report, settings);
    return report.result == Result::error ? kExitError : exit_code(report.result);
}

}  // namespace blkcheck
