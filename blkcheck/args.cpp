// Switches are written "/name=value" and matched without regard to case, as in
// the other tools.  Unlike them, blkcheck refuses what it does not know: a
// verifier that silently ignored a mistyped switch could report on the wrong
// terms.  A first word is the file name unless it is one of the switches and
// names no existing file.  With --recursive every word that is not one of the
// switches names a file or a folder: a mistyped switch is then a name that is
// not found.  After --mark every word is a name.
#include "blkcheck/args.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "blkcheck/exit_codes.h"
#include "common/ascii_text.h"
#include "common/info_request.h"
#include "host/tools/dos_names.h"

namespace blkcheck {

using morvex_common::starts_with_ignore_case;

namespace {

constexpr const char *kUsage =
    "Usage: blkcheck FILE [/c=crc32|chksum8|chksum32]\n"
    "       blkcheck --recursive FILE|FOLDER... [/c=crc32|chksum8|chksum32]\n"
    "       blkcheck --mark FILE...\n";
constexpr const char *kHelp =
    "Checks a branded file against its check record without running it.\n"
    "  /c=FUNCTION  the block check function the file was built with\n"
    "               (without it, any of the three that verifies)\n"
    "  --recursive  checks every file named, and every protected file in the\n"
    "               folders named and below (links are not followed), one\n"
    "               line each, then the line \"Summary: U unchanged,\n"
    "               C changed, N without a record, E errors, S skipped.\"\n"
    "               In a folder a file is protected when it is an ELF or PE\n"
    "               module with the mark, or another file holding a record\n"
    "               that fits its length exactly; the others are skipped.\n"
    "  --quiet      no line for an unchanged file\n"
    "  --json       one JSON object per line instead of the text lines\n"
    "Exit codes: 0 unchanged, 1 changed, 2 no check record, bad usage or an\n"
    "unreadable file, 3 blkcheck's own file failed its check.  With\n"
    "--recursive the highest of 0, 1 and 2 over all files; 2 when no file\n"
    "carries a record.\n";
constexpr std::string_view kRecursive = "--recursive";

bool is_switch(std::string_view word) {
    return word == "/?" || starts_with_ignore_case(word, "/c=");
}

// Where '/' begins an absolute path, a word that names an existing file is
// that file, not a switch.
bool names_existing_file(const char *word) {
    const auto resolved = dos_names::resolve(word, {.exe_fallback = true});
    std::error_code ec;
    return resolved && std::filesystem::exists(*resolved, ec);
}

bool is_recursive_switch(const char *word) {
    return word == kRecursive && !names_existing_file(word);
}

// The value of /c=, or the exit code after a one-line error.
int set_function(const char *word, Settings &settings) {
    settings.function = morvex_common::find_block_function(std::string_view(word).substr(3));
    if (settings.function == nullptr) {
        printf("Error, unknown block check function (%s): use crc32, chksum8 or chksum32.\n", word);
        return kExitError;
    }
    return kGoOn;
}

// --recursive anywhere: every other word is a switch or a name.
int parse_recursive(int argc, const char *const *argv, Settings &settings) {
    settings.recursive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (is_recursive_switch(argv[i])) {
            continue;
        }
        if (!is_switch(word) || names_existing_file(argv[i])) {
            settings.names.emplace_back(word);
        } else if (word == "/?") {
            printf("%s", kUsage);
            return kExitError;
        } else if (const int code = set_function(argv[i], settings); code != kGoOn) {
            return code;
        }
    }
    if (settings.names.empty()) {
        printf("%s", kUsage);
        return kExitError;
    }
    return kGoOn;
}

}  // namespace

int parse_args(int argc, const char *const *all_argv, Settings &settings) {
    // --quiet and --json may stand anywhere, as --recursive may; the rest of
    // the words are read without them.
    std::vector<const char *> words;
    for (int i = 0; i < argc; ++i) {
        const std::string_view word = all_argv[i];
        const bool form = i > 0 && (word == "--quiet" || word == "--json") &&
                          !(std::string_view(all_argv[1]) == "--mark") &&
                          !names_existing_file(all_argv[i]);
        if (!form) {
            words.push_back(all_argv[i]);
        } else if (word == "--quiet") {
            settings.quiet = true;
        } else {
            settings.json = true;
        }
    }
    argc = static_cast<int>(words.size());
    const char *const *argv = words.data();
    switch (morvex_common::info_request(argc, argv, names_existing_file)) {
        case morvex_common::InfoRequest::kHelp:
            printf("%s%s", kUsage, kHelp);
            return kExitUnchanged;
        case morvex_common::InfoRequest::kVersion:
            printf("blkcheck (Morvex) %s\n", MORVEX_VERSION);
            return kExitUnchanged;
        case morvex_common::InfoRequest::kNone:
            break;
    }
    // --mark first: every word after it is a name.
    if (argc > 1 && std::string_view(argv[1]) == "--mark" && !names_existing_file(argv[1])) {
        settings.mark = true;
        settings.names.assign(argv + 2, argv + argc);
        if (settings.names.empty()) {
            printf("%s", kUsage);
            return kExitError;
        }
        return kGoOn;
    }
    for (int i = 1; i < argc; ++i) {
        if (is_recursive_switch(argv[i])) {
            return parse_recursive(argc, argv, settings);
        }
    }
    if (argc < 2 || std::string_view(argv[1]) == "/?") {
        printf("%s", kUsage);
        return kExitError;
    }
    if (is_switch(argv[1]) && !names_existing_file(argv[1])) {
        printf("Error, 1st argument needs to be a filename (%s).\n", argv[1]);
        return kExitError;
    }
    settings.names.emplace_back(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!word.empty() && word[0] == '/' && names_existing_file(argv[i])) {
            printf("Error, only one file can be checked (%s).\n", argv[i]);
            return kExitError;
        }
        if (starts_with_ignore_case(word, "/c=")) {
            if (const int code = set_function(argv[i], settings); code != kGoOn) {
                return code;
            }
        } else if (word == "/?") {
            printf("%s", kUsage);
            return kExitError;
        } else if (!word.empty() && word[0] == '/') {
            printf("Error, unknown switch (%s).\n", argv[i]);
            return kExitError;
        } else {
            printf("Error, only one file can be checked (%s).\n", argv[i]);
            return kExitError;
        }
    }
    return kGoOn;
}

}  // namespace blkcheck
