/*
 * Carries out davod --finish: each named file, or each regular file under a named folder (through
 * walk_tree), is classified by its object mark, checked as blkcheck checks, and, when it fails,
 * rebranded or branded under the file lock, then checked again. finish_main feeds every name to
 * finish_one, which turns finish_file's FinishOutcome into a tally count and, on failure, a line
 * on stderr. finish_file keeps the order: mark, function, check before, locked update, check
 * after. Each changed file prints one line, and the run ends with a summary; any file not finished
 * makes the result kNotFinished, which then passes through after_self_check.
 */
#include "davod/finish.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/hint.h"
#include "common/object_mark.h"
#include "common/record_scan.h"
#include "common/self_check.h"
#include "common/tree_walk.h"
#include "davod/lock_wait.h"
#include "davod/record_update.h"
#include "davod/target_names.h"
#include "davod/unbranded_search.h"
#include "host/tools/mapping_guard.h"
#include "lib/record_layout.h"
#include "morvex.h"

using morvex_common::BlockFunction;
using morvex_common::ModuleMark;

namespace {

// Stream buffer of the checks before and after, as blkcheck's.
constexpr uint16_t kCheckBuffer = 8000;

// Wraps reason in an otherwise default FinishOutcome.
FinishOutcome failed(std::string reason) {
    FinishOutcome out;
    out.reason = std::move(reason);
    return out;
}

// The check blkcheck makes: a record window that fits the file and verifies
// with function.  Returns 0 when the file passes, else the status of the
// last window tried (BLK_ERR_FILE_SIZE without one that fits), or -100 when
// the file cannot be read.
constexpr int kUnreadable = -100;
// Windows that fit exactly are tried in scan order, and the first that verifies ends the loop.
// With windows at 100 and 5000, where 100 fails with status S and 5000 verifies, the result is 0;
// if both fail, it is the status from 5000. With no exact window, BLK_ERR_FILE_SIZE is left.
int check_status(const std::string &path, const BlockFunction *function) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return kUnreadable;
    }
    const int32_t length = blk_fsize(f);
    morvex_common::RecordWindows windows;
    // A negative length (size unknown, or 2 GiB or more) is treated as unreadable and never
    // scanned.
    const bool read = length >= 0 && morvex_common::scan_record_windows(f, length, windows);
    // The stream is closed before the checks because tool_file_check is given the path, not this
    // stream.
    std::fclose(f);
    if (!read) {
        return kUnreadable;
    }
    int status = BLK_ERR_FILE_SIZE;
    for (const int32_t offset : windows.exact) {
        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE];
        status = morvex_common::tool_file_check(path.c_str(), offset, kCheckBuffer, function->fn,
                                                &value, record);
        if (status == 0) {
            return 0;
        }
    }
    return status;
}

// kUnreadable is this file's own code, not a library status, so it gets its own text instead of
// get_blk_err_msg's.
std::string status_text(int status) {
    return status == kUnreadable ? "read error" : get_blk_err_msg(status);
}

// Offsets 100 and 5000 give "100, 5000".
std::string offsets_text(const std::vector<UnbrandedArray> &arrays) {
    std::string text;
    for (const UnbrandedArray &a : arrays) {
        text += text.empty() ? "" : ", ";
        text += std::to_string(a.offset);
    }
    return text;
}

// The branding of a file that holds no record, open for update and locked:
// its one array never branded takes the record.
RebrandOutcome brand_unbranded(const std::string &path, FILE *stream, const BlockFunction *function,
                               const RebrandSettings &settings) {
    // Length and arrays are read on the locked stream, so the decision follows the file as it is
    // under the lock.
    const int32_t length = blk_fsize(stream);
    std::vector<UnbrandedArray> arrays;
    if (length < 0 || !find_unbranded_arrays(stream, length, arrays)) {
        return refused(kRebrandRefused, "read error");
    }
    if (arrays.empty()) {
        return refused(kRebrandRefused,
                       "it holds no check record and no signature array as hdrgen writes it");
    }
    // With arrays at 100 and 5000 the reason reads "2 signature arrays never branded, at offsets
    // 100, 5000".
    if (arrays.size() > 1) {
        return refused(kRebrandRefused, std::to_string(arrays.size()) +
                                            " signature arrays never branded, at offsets " +
                                            offsets_text(arrays));
    }
    const int32_t offset = arrays.front().offset;
    // The same rule check_record_layout applies before a first branding: the record's block must
    // end before the file does.
    if (!blk_layout::record_block_is_full(length, offset)) {
        return refused(kRebrandRefused, "the signature array at offset " + std::to_string(offset) +
                                            " is too near the end of the file");
    }
    return update_record(path, stream, length, offset, function, settings);
}

// Whether the file holds a record window or an array never branded.
bool holds_record_or_array(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return true;  // the locked pass reports it
    }
    const int32_t length = blk_fsize(f);
    morvex_common::RecordWindows windows;
    std::vector<UnbrandedArray> arrays;
    // Any read failure (a negative length, or a failed scan of windows or arrays) also answers
    // true, so in doubt the file goes on to finish_file instead of being counted as not protected.
    // Arrays are only searched when no window of either kind was found.
    const bool holds = length < 0 || !morvex_common::scan_record_windows(f, length, windows) ||
                       !windows.exact.empty() || !windows.misfit.empty() ||
                       !find_unbranded_arrays(f, length, arrays) || !arrays.empty();
    std::fclose(f);
    return holds;
}

}  // namespace

// A file that already passes returns unchanged without taking the lock, so finishing a tree a
// second time writes nothing.
FinishOutcome finish_file(const std::string &path, const ModuleMark &mark,
                          const RebrandSettings &settings) {
    // A module that links a block function but nothing that calls morvex()
    // never checks itself: it is finished only when it holds a record or an
    // array to brand.
    if (!mark.check_code && !holds_record_or_array(path)) {
        return {FinishResult::not_protected, nullptr, ""};
    }
    // Without a /c= here, the mark alone names the function.
    const morvex_common::MarkedFunction marked = morvex_common::marked_function(mark);
    // kAmbiguous means several linked functions and no name chosen among them; kNone means the
    // mark yields no function.
    if (marked.reading == morvex_common::MarkReading::kAmbiguous) {
        return failed("the file links " + morvex_common::function_names(marked.candidates) +
                      " and names none of them with MORVEX_CHECK_FUNCTION");
    }
    if (marked.reading == morvex_common::MarkReading::kNone) {
        return failed("its mark names no block check function");
    }
    const BlockFunction *function = marked.function;
    // The check before uses only the marked function: a record made with another function fails
    // here and is then rebranded with this one.
    const int before = check_status(path, function);
    if (before == 0) {
        return {FinishResult::unchanged, function, ""};
    }
    if (before == kUnreadable) {
        return failed("read error");
    }

    // Decided again under the lock, from what the file holds then.
    FinishResult done = FinishResult::rebranded;
    // done is captured by reference, so the lambda's switch to branded is seen once on_locked_file
    // returns.
    const RebrandOutcome out = on_locked_file(path, settings, [&](FILE *stream) {
        const int32_t length = blk_fsize(stream);
        morvex_common::RecordWindows windows;
        if (length < 0 || std::fseek(stream, 0, SEEK_SET) != 0 ||
            !morvex_common::scan_record_windows(stream, length, windows)) {
            return refused(kRebrandRefused, "read error");
        }
        // Any record window, fitting or not, means rebranding, with the mark's function replacing
        // settings.function; only a file with no window goes to brand_unbranded.
        if (!windows.exact.empty() || !windows.misfit.empty()) {
            RebrandSettings from_mark = settings;
            from_mark.function = function;
            return rebrand_stream(path, stream, from_mark);
        }
        done = FinishResult::branded;
        return brand_unbranded(path, stream, function, settings);
    });
    if (out.code != kRebranded) {
        FinishOutcome refusal = failed(out.reason);
        // running is carried over so that finish_one can print the running-program hint.
        refusal.running = out.running;
        return refusal;
    }
    // The check after uses the function the update reports, not necessarily the marked one.
    const int after = check_status(path, out.function);
    if (after != 0) {
        return failed("it does not pass its check after finishing (" + status_text(after) + ")");
    }
    return {done, out.function, ""};
}

bool finish_request(const char *first) {
    if (std::strcmp(first, "--finish") != 0) {
        return false;
    }
    // A file named --finish that resolves as a target keeps the word a target name, as in a plain
    // branding run.
    return !target_is_file(resolve_target("--FINISH"));
}

void finish_help() {
    std::fprintf(stderr,
                 "Also:  davod --finish FOLDER|FILE...\n"
                 "   brands every protected file of a staged tree that changed or was never\n"
                 "   branded, and checks each again; the last step of a release (see davod(1)).\n");
}

namespace {

// One count for each outcome, printed in the summary; only not_finished changes the exit code.
struct Tally {
    long branded = 0;
    long rebranded = 0;
    long unchanged = 0;
    long not_finished = 0;
    long unmarked = 0;
};

// What the finishing step takes: a linked ELF or PE module that carries the
// mark, read from its headers.
enum class TargetKind { not_protected, marked, unreadable };

// A file that cannot be opened, has no size or has no readable mark is unreadable; only a module
// that carries the mark counts as marked.
TargetKind classify_target(const std::string &path, ModuleMark &mark) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return TargetKind::unreadable;
    }
    std::error_code ec;
    // The error_code form keeps a size that cannot be read from throwing; it becomes unreadable
    // instead.
    const auto length = std::filesystem::file_size(path, ec);
    morvex_common::ObjectMark object;
    const bool read =
        !ec && morvex_common::read_object_mark(f, static_cast<int64_t>(length), object);
    std::fclose(f);
    if (!read) {
        return TargetKind::unreadable;
    }
    mark = object.mark;
    return object.module && object.marked() ? TargetKind::marked : TargetKind::not_protected;
}

void finish_one(const std::string &name, const std::string &path, const RebrandSettings &settings,
                Tally &tally) {
    ModuleMark mark;
    const TargetKind kind = classify_target(path, mark);
    if (kind == TargetKind::not_protected) {
        ++tally.unmarked;
        return;
    }
    // An unreadable file counts as not finished, with the reason "cannot be read", not as not
    // protected.
    const FinishOutcome out = kind == TargetKind::unreadable ? failed("cannot be read")
                                                             : finish_file(path, mark, settings);
    // unchanged and not_protected print nothing: only changes and failures produce lines.
    switch (out.result) {
        case FinishResult::unchanged:
            ++tally.unchanged;
            return;
        case FinishResult::rebranded:
            ++tally.rebranded;
            std::printf("%s: rebranded (%s)\n", name.c_str(), out.function->name);
            return;
        case FinishResult::branded:
            ++tally.branded;
            std::printf("%s: branded (%s)\n", name.c_str(), out.function->name);
            return;
        case FinishResult::not_protected:
            ++tally.unmarked;
            return;
        case FinishResult::failed:
            break;
    }
    ++tally.not_finished;
    // stdout is flushed before stderr is written, so the lines keep their order when both go to
    // one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "Error, %s not finished: %s.\n", name.c_str(), out.reason.c_str());
    if (out.running) {
        morvex_common::hint_running_program("davod", name.c_str());
    }
}

void name_error(const std::string &name, const char *what, Tally &tally) {
    ++tally.not_finished;
    std::fflush(stdout);
    std::fprintf(stderr, "Error, %s %s.\n", name.c_str(), what);
}

}  // namespace

int finish_main(int argc, char **argv) {
    // The program checks its own file first; the warning goes to stderr, and the status decides
    // the result at the end through after_self_check.
    const int self = morvex(blk_self_path(argv[0]), morvex_common::kSelfCheckBuffer);
    if (self != 0) {
        std::fprintf(stderr, "*** Warning, corrupted file (%s).***\n", get_blk_err_msg(self));
    }
    (void)mapping_guard::install();

    // argv[1] is --finish itself, so at least one name must follow it.
    if (argc < 3) {
        std::fprintf(stderr, "Error, --finish needs a folder or a file.\n");
        finish_help();
        return kFinishUsage;
    }
    RebrandSettings settings;
    // The lock wait is read once and used for every file of the run.
    settings.lock_wait_ms = lock_wait_ms();
    Tally tally;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        std::error_code ec;
        // A status error counts as not found; status follows a link named on the command line,
        // while walk_tree follows none.
        const auto status = std::filesystem::status(name, ec);
        if (ec || !std::filesystem::exists(status)) {
            name_error(name, "not found", tally);
        } else if (std::filesystem::is_directory(status)) {
            morvex_common::walk_tree(
                name, name,
                [&](const std::string &file_name, const std::string &path) {
                    finish_one(file_name, path, settings, tally);
                },
                [&](const std::string &folder, const std::string &) {
                    name_error(folder, "cannot be read", tally);
                });
        } else if (std::filesystem::is_regular_file(status)) {
            // A file named directly serves as both its message name and its host path.
            finish_one(name, name, settings, tally);
        } else {
            name_error(name, "is not a file", tally);
        }
    }
    std::printf(
        "Summary: %ld branded, %ld rebranded, %ld unchanged, %ld not finished, %ld not "
        "protected.\n",
        tally.branded, tally.rebranded, tally.unchanged, tally.not_finished, tally.unmarked);
    std::fflush(stdout);
    // For example, 3 branded and 1 not finished give kNotFinished; every file branded, rebranded,
    // unchanged or not protected gives kFinished.
    const int result = tally.not_finished > 0 ? kNotFinished : kFinished;
    return morvex_common::after_self_check(self, result);
}
