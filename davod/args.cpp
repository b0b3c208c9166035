#include "davod/args.h"

#include <cstdio>
#include <cstring>

#include "common/ascii_text.h"
#include "common/block_functions.h"
#include "common/hint.h"
#include "davod/exit_codes.h"
#include "davod/settings.h"
#include "davod/target_names.h"

using morvex_common::copy_field;
using morvex_common::lower_ascii;
using morvex_common::starts_with_ignore_case;
using morvex_common::upper_ascii;

namespace {

// Every switch is examined through a work copy of at most this many
// characters; longer switches are refused rather than cut.
constexpr int kWorkCopySize = 80;
constexpr int kMaxSwitchLen = kWorkCopySize - 2;

// Length of the target name once made: ".EXE" is added to a name without '.'.
size_t made_target_length(const char *arg) {
    const size_t len = std::strlen(arg);
    return std::strchr(arg, '.') != nullptr ? len : len + 4;
}

// Takes the target's name and resolves it on the host, once for the run.
void make_target_file(Settings &run, const char *arg) {
    char *name = run.target_file;
    copy_field(name, sizeof run.target_file, arg);
    upper_ascii(name);
    if (std::strchr(name, '.') == nullptr) {
        std::strncat(name, ".EXE", sizeof run.target_file - std::strlen(name) - 1);
    }
    run.target_path = resolve_target(name);
}

// Runs the six switch tests, in order, on one switch.  Each of us=, uf=, c=
// and s= that passes moves the test position past its own name, so the
// tests after it look at its value.
void apply_switch(Settings &run, char *work) {
    char *at = work + 1;
    if (starts_with_ignore_case(at, "us=")) {
        copy_field(run.user_string, sizeof run.user_string, at + 3);
        run.user_data_given = 1;
        std::printf("User string data  \"%s\"  specified.\n", run.user_string);
        at += 3;
    }
    if (starts_with_ignore_case(at, "uf=")) {
        copy_field(run.user_file, sizeof run.user_file, at + 3);
        upper_ascii(run.user_file);
        run.user_data_given = 1;
        std::printf("User data file %s specified.\n", run.user_file);
        at += 3;
    }
    if (starts_with_ignore_case(at, "c=")) {
        char *value = at + 2;
        lower_ascii(value);
        const morvex_common::BlockFunction *f = morvex_common::find_block_function(value);
        if (f != nullptr) {
            copy_field(run.blkfunction, sizeof run.blkfunction, f->name);
            run.block_fn = f->fn;
            run.function_given = 1;
        } else {
            std::printf("Error in chkblock function switch (%s) \n", work);
        }
        at += 2;
    }
    if (starts_with_ignore_case(at, "s=")) {
        copy_field(run.search_sig, sizeof run.search_sig, at + 2);
        at += 2;
    }
    if (starts_with_ignore_case(at, "n")) {
        run.verify_flag = 0;
    }
    if (starts_with_ignore_case(at, "vb")) {
        run.verbose_flag = 1;
    }
}

}  // namespace

bool names_target_file(const char *word) {
    Settings probe;
    make_target_file(probe, word);
    return target_is_file(probe.target_path);
}

int do_args(Settings &run, int argc, char **argv) {
    const char *first = argv[1];
    if (made_target_length(first) > static_cast<size_t>(kTargetFileSize - 1)) {
        std::printf(
            "Error, 1st argument too long: at most %d characters with its extension. "
            "Exiting...\n",
            kTargetFileSize - 1);
        morvex_common::hint_long_target_name("davod", kTargetFileSize - 1);
        return davod::kExitBadCommandLine;
    }
    make_target_file(run, first);
    // '/' also begins an absolute path: such a first argument is the target
    // when it names an existing file.
    if (first[0] == '/' && !target_is_file(run.target_path)) {
        std::printf("Error, 1st argument needs to be a filename. Exiting...\n");
        return davod::kExitBadCommandLine;
    }
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '/' && std::strlen(argv[i]) > static_cast<size_t>(kMaxSwitchLen)) {
            std::printf(
                "Error, argument %d too long: at most %d characters for a switch. "
                "Exiting...\n",
                i, kMaxSwitchLen);
            return davod::kExitBadCommandLine;
        }
    }
    // The first argument is always the file name, even when it begins with '/'.
    for (int i = 2; i < argc; ++i) {
        char work[kWorkCopySize];
        copy_field(work, sizeof work, argv[i]);
        if (work[0] == '/') {
            apply_switch(run, work);
        }
    }
    return 0;
}

void do_help() {
    std::printf("Syntax:  Didor  FILENAME \n\n");
    std::printf("Where  FILENAME : filename of the file to modify.\n");
    std::printf("Options:\n");
    std::printf("   /s=SIGNATURE   specify signature to search for,  \n");
    std::printf("                  otherwise default will be used.   \n");
    std::printf("   /c=chksum32        specify checksum32 algorithim.\n");
    std::printf("      chksum8         specify 8 bit checksum  algorithim.\n");
    std::printf("      crc32           specify 32 bit crc algorithim.\n");
    std::printf("   /n             Do not verify checkcode (faster).  \n");
    std::printf("   /uf=FILENAME   Insert data in FILENAME into user area \n");
    std::printf("   /us=STRING     Insert STRING into user area \n");
    std::printf("\n");
    std::printf("Example:  Didor   demo.exe  /s=\"my signature\" \n");
}
