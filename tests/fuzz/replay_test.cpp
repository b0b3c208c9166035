// Every input kept for a fuzz target, its seed corpus and the inputs that
// once found a fault, must pass the target's checks in an ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.h"

namespace {

// One kept-input target: name is both the folder its inputs sit in, under corpus and regressions,
// and the test's suffix; check returns null when an input passes, else a text that is printed with
// the failing file's path.
struct Target {
    const char *name;
    const char *(*check)(const uint8_t *, size_t);
};

// file_check and object_mark are replayed in every build; each other target is listed only when
// its MORVEX_FUZZ_ macro is defined.
const Target kTargets[] = {
    {"file_check", morvex_fuzz::file_check_one},
    {"object_mark", morvex_fuzz::object_mark_one},
#ifdef MORVEX_FUZZ_DAVOD
    {"signature_search", morvex_fuzz::signature_search_one},
    {"sig_array", morvex_fuzz::sig_array_one},
    {"davod_args", morvex_fuzz::davod_args_one},
    {"unbranded_search", morvex_fuzz::unbranded_search_one},
#endif
#ifdef MORVEX_FUZZ_HDRGEN
    {"hdrgen_args", morvex_fuzz::hdrgen_args_one},
#endif
#ifdef MORVEX_FUZZ_BLKCHECK
    {"blkcheck_scan", morvex_fuzz::blkcheck_scan_one},
#endif
};

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, KeptInputsPass) {
    const Target &target = GetParam();
    size_t replayed = 0;
    // A target needs only one of the two folders; a missing one is skipped, not failed.
    for (const char *kind : {"corpus", "regressions"}) {
        const std::filesystem::path dir =
            std::filesystem::path(MORVEX_FUZZ_DIR) / kind / target.name;
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            // Subfolders and other non-regular entries are not inputs.
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            const char *failed = target.check(bytes.data(), bytes.size());
            EXPECT_EQ(failed, nullptr) << entry.path() << ": " << (failed != nullptr ? failed : "");
            ++replayed;
        }
    }
    // A target with no file in either folder fails here instead of passing with nothing replayed.
    EXPECT_GT(replayed, 0U) << "no kept inputs for " << target.name;
}

// The suffix is the target name, e.g. Targets/Replay.KeptInputsPass/file_check.
INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target> &p) {
                             return std::string(p.param.name);
                         });

}  // namespace
