/*
 * Builds the console texts a hdrgen run is expected to print, and starts the built program as a
 * child process in a given folder. banner and exit_code fold the unbranded case in, so a test
 * compares against banner() plus its own messages and exit_code(0) and passes on either kind of
 * build. run_hdrgen sets SOURCE_DATE_EPOCH before each start and puts the program path in front of
 * the arguments.
 */
#include "hdrgen_harness.h"

#include <algorithm>
#include <filesystem>

namespace hdrgen_test {

const char *const kBanner =
    "\n\nHdrgen, Version 2.0 Signature Array Writer.\n"
    " A part of the Morvex (tm) tool system.\n";

const char *const kUsage =
    " OPTIONAL SWITCHES:\n"
    "   /us=XXX  : reserve xxx bytes for USer data in array.\n"
    "   /o=ZZZ.X : Output to file ZZZ.X instead of SIGNATUR.H\n"
    "   /c=foo   : Use  foo() as the block check routine \n"
    " Example: HDRGEN  \"Brown Fox\"  /US=128  /O=sig.h \n\n";

const char *const kDefaultSig = "chk_signature";

std::string sig_set(const std::string &sig) {
    return "Signature string set to  \"" + sig + "\" \n";
}

std::string generated(const std::string &name) {
    return "Generating output file " + name + " ...\nFile sucessfully generated..\n";
}

std::string banner() {
    std::string text = kBanner;
    if (!kBranded) {
        text += "Warning, changes detected to myself (Invalid data block info).\n";
    }
    return text;
}

// Only a success is changed: exit_code(0) is 3 on an unbranded build, while exit_code(2) stays 2
// on both kinds of build.
int exit_code(int code) { return (code == 0 && !kBranded) ? 3 : code; }

morvex_test::RunResult run_hdrgen(const std::vector<std::string> &args, const std::string &cwd,
                                  const std::string &source_date_epoch) {
    // Set on every call, empty included, so a value given for an earlier run is not what this run
    // sees.
    morvex_test::set_env("SOURCE_DATE_EPOCH", source_date_epoch);
    std::vector<std::string> argv{HDRGEN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return morvex_test::run_program(argv, cwd);
}

std::vector<std::string> list_dir(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator yields names in no set order, and tests compare the result
    // to a literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_text(const std::string &path) { return morvex_test::read_text_file(path); }

}  // namespace hdrgen_test
