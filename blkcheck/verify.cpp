#include "blkcheck/verify.h"

#include <cstdio>
#include <filesystem>
#include <span>

#include "common/module_mark.h"
#include "common/tool_file_check.h"
#include "dos_names.h"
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
            blkfunc = f.fn;
            uint32_t value = 0;
            unsigned char record[BLK_RECORD_SIZE];
            const int status = morvex_common::tool_file_check(host_name.c_str(), offset,
                                                              kCheckBuffer, &value, record);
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

int check_file(const Settings &settings) {
    const char *name = settings.file.c_str();
    const auto resolved = dos_names::resolve(name, {.exe_fallback = true});
    if (!resolved) {
        printf("Error, %s names more than one file.\n", name);
        return 2;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(*resolved, ec);
    if (ec || !std::filesystem::exists(status)) {
        printf("Error, %s not found.\n", name);
        return 2;
    }
    if (!std::filesystem::is_regular_file(status)) {
        printf("Error, %s is not a file.\n", name);
        return 2;
    }
    const auto size = std::filesystem::file_size(*resolved, ec);
    if (ec || size > static_cast<uintmax_t>(INT32_MAX)) {
        printf("Error, %s cannot be checked: files of 2 GiB or more carry no record.\n", name);
        return 2;
    }
    FILE *f = fopen(resolved->c_str(), "rb");
    if (f == nullptr) {
        printf("Error, can't open %s.\n", name);
        return 2;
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
        printf("Error, can't read %s.\n", name);
        return 2;
    }
    const CheckFunction *function = settings.function;
    if (!marked_function_agrees(name, mark, &function)) {
        return 2;
    }

    const Outcome out = judge(*resolved, windows, function);
    if (out.status > 0) {
        printf("Error, can't check %s: %s.\n", name, get_blk_err_msg(out.status));
        return 2;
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
            break;
    }
    // A module with a mark but without the check code never checks itself.
    if (out.verdict != kNoRecord && (mark.chosen | mark.linked) != 0 && !mark.check_code) {
        printf("%s: holds no check code: nothing in it calls morvex().\n", name);
    }
    return out.verdict;
}

}  // namespace blkcheck
