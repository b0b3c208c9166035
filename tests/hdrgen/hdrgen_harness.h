// Running the built hdrgen as a user does, and what every run prints first.
//
// HDRGEN_BRANDED says whether the build brands hdrgen after linking.  An
// unbranded hdrgen fails its own check: every run prints a warning after the
// banner, and a run that would end with 0 ends with 3.
#ifndef MORVEX_TESTS_HDRGEN_HARNESS_H
#define MORVEX_TESTS_HDRGEN_HARNESS_H

#include <string>
#include <vector>

#include "temp_dir.h"

namespace hdrgen_test {

constexpr bool kBranded = HDRGEN_BRANDED != 0;

// The banner alone.
extern const char *const kBanner;
// The banner, followed by the self-check warning of an unbranded hdrgen.
std::string banner();

// Texts of a run.
extern const char *const kUsage;                 // shown for an empty command line
extern const char *const kDefaultSig;            // the default signature
std::string sig_set(const std::string &sig);     // the signature report
std::string generated(const std::string &name);  // writing name succeeded

// The exit code of a run that ends with code on a branded hdrgen.
int exit_code(int code);

// Runs hdrgen with args (no shell) in folder cwd, with SOURCE_DATE_EPOCH set
// to source_date_epoch (empty: as if not set, whatever the tests were given).
morvex_test::RunResult run_hdrgen(const std::vector<std::string> &args, const std::string &cwd,
                                  const std::string &source_date_epoch = "");

// The names in folder dir, sorted.
std::vector<std::string> list_dir(const std::string &dir);

// The text of a file.
std::string read_text(const std::string &path);

}  // namespace hdrgen_test

#endif
