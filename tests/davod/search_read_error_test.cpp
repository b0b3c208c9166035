// A search that cannot read the whole target: it finds nothing, even when it
// had already found the signature once before the failing read, since the
// part it could not read may hold a second occurrence.  A rebranding whose
// read fails refuses the file and leaves it as it was.  Linked with
// -Wl,--wrap for fread and pread, so that the test can make one read fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "davod/rebrand.h"
#include "davod/settings.h"
#include "davod/signature_search.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using davod_test::kDefaultSig;

// The linker gives these names to the wrapped and the real function.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" size_t __real_fread(void *buf, size_t size, size_t count, FILE *stream);
extern "C" ssize_t __real_pread(int fd, void *buf, size_t count, off_t offset);
extern "C" ssize_t __real_pread64(int fd, void *buf, size_t count, off64_t offset);

namespace {
// Which read call (fread or pread) fails, counted from 1; 0: none.
int fail_call = 0;
int calls = 0;

bool fails_now() { return fail_call != 0 && ++calls == fail_call; }
}  // namespace

extern "C" size_t __wrap_fread(void *buf, size_t size, size_t count, FILE *stream) {
    return fails_now() ? 0 : __real_fread(buf, size, count, stream);
}

extern "C" ssize_t __wrap_pread(int fd, void *buf, size_t count, off_t offset) {
    if (fails_now()) {
        errno = EIO;
        return -1;
    }
    return __real_pread(fd, buf, count, offset);
}

extern "C" ssize_t __wrap_pread64(int fd, void *buf, size_t count, off64_t offset) {
    if (fails_now()) {
        errno = EIO;
        return -1;
    }
    return __real_pread64(fd, buf, count, offset);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace {

TEST(SearchReadError, APartialSearchFindsNothing) {
    morvex_test::TempDir dir;
    const std::string path = dir.file("target");
    // The signature in the first of three chunks, and nowhere else.
    morvex_test::Bytes file = morvex_test::random_bytes(size_t{3} * kSearchChunk, 8);
    std::replace(file.begin(), file.end(), static_cast<unsigned char>('c'),
                 static_cast<unsigned char>('d'));
    const std::string sig_z(kDefaultSig.c_str(), kDefaultSig.size() + 1);
    std::copy(sig_z.begin(), sig_z.end(), file.begin() + 1000);
    morvex_test::write_file(path, file);

    Settings run;
    run.siglen = static_cast<uint16_t>(kDefaultSig.size());
    std::snprintf(run.search_sig, sizeof run.search_sig, "%s", kDefaultSig.c_str());
    std::snprintf(run.target_file, sizeof run.target_file, "%s", "TARGET.EXE");
    run.target_path = path;
    const std::string searching = "Searching for signature (chk_signature) in file TARGET.EXE\n";

    // Every read succeeds: found once.  Then the second chunk's read fails.
    for (const int fail : {0, 2}) {
        SCOPED_TRACE("failing read " + std::to_string(fail));
        fail_call = fail;
        calls = 0;
        int count = -7;
        ::testing::internal::CaptureStdout();
        const int32_t result = find_signature(run, &count);
        std::fflush(stdout);
        const std::string out = ::testing::internal::GetCapturedStdout();
        fail_call = 0;
        if (fail == 0) {
            EXPECT_EQ(result, 1000);
            EXPECT_EQ(count, 1);
            EXPECT_EQ(out, searching);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(out, searching + "Error reading file..\n");
        }
    }
}

TEST(SearchReadError, ARebrandingWhoseReadFailsLeavesTheFile) {
    morvex_test::TempDir dir;
    const std::string path = dir.file("target");
    // Branded with crc32 and marked so, then extended after branding.
    morvex_test::Bytes file = morvex_test::random_bytes(4000, 3);
    const morvex_test::Bytes note = morvex_test::mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    std::copy(note.begin(), note.end(), file.begin() + 2400);
    morvex_test::write_file(path, file);
    blkfunc = crc32;
    morvex_test::brand_file(path, 1000);
    file = morvex_test::read_file(path);
    file.resize(file.size() + 100, 0x5A);
    morvex_test::write_file(path, file);

    // The record scan's first read (its second meets the end of the file),
    // the mark scan's one read, and the old record's read.
    for (const int fail : {1, 3, 4}) {
        SCOPED_TRACE("failing read " + std::to_string(fail));
        fail_call = fail;
        calls = 0;
        const RebrandOutcome out = rebrand_file(path, RebrandSettings{});
        fail_call = 0;
        EXPECT_EQ(out.code, kRebrandRefused);
        EXPECT_EQ(out.reason, "read error");
        EXPECT_EQ(morvex_test::read_file(path), file);
    }
    EXPECT_EQ(rebrand_file(path, RebrandSettings{}).code, kRebranded);
}

}  // namespace
