// The signature search in process: matches within a buffer, and the chunks,
// dots and offsets of a whole file.
#include "davod/signature_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "davod/settings.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "record_fixture.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

constexpr uint32_t K = kSearchChunk;

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

Bytes join(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kSigZ = text(std::string(kDefaultSig.c_str(), kDefaultSig.size() + 1));

// Puts bytes into file at offset.
void put_at(Bytes &file, uint32_t offset, const Bytes &bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + offset);
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        run.siglen = static_cast<uint16_t>(kDefaultSig.size());
        std::snprintf(run.search_sig, sizeof run.search_sig, "%s", kDefaultSig.c_str());
        std::snprintf(run.target_file, sizeof run.target_file, "%s", "TARGET.EXE");
    }

    struct Outcome {
        int32_t result;
        int count;
        std::string out;
    };

    Outcome search(const Bytes &file) {
        write_file(path, file);
        return search_path(path);
    }

    Outcome search_path(const std::string &name) {
        Outcome o{};
        ::testing::internal::CaptureStdout();
        run.target_path = name;
        o.result = find_signature(run, &o.count);
        std::fflush(stdout);
        o.out = ::testing::internal::GetCapturedStdout();
        return o;
    }

    Settings run;
    TempDir dir;
    std::string path = dir.file("target");
    const std::string line = "Searching for signature (chk_signature) in file TARGET.EXE\n";
};

struct ScanCase {
    const char *what;
    Bytes buf;
    int index;
    int partial;
    int count;
};

TEST_F(Search, ScanBufferFindsFullAndPartialMatches) {
    const Bytes pad = filler(20, 'c', 3);
    const ScanCase cases[] = {
        {"at index 0, followed by 0", join(kSigZ, pad), 0, 0, 1},
        {"followed by a byte other than 0", join(text(kDefaultSig + "s"), pad), -1, 0, 0},
        {"terminator as the last byte", join(pad, kSigZ), 20, 0, 1},
        {"all characters at the very end", join(pad, text(kDefaultSig)), 20, 1, 0},
        {"six characters at the end", join(pad, text("chk_si")), 20, 1, 0},
        {"one character at the end", join(pad, text("c")), 20, 1, 0},
        {"first character that starts no match", join(text("chk_x"), pad), -1, 0, 0},
        {"two full matches and a partial", join(join(join(kSigZ, pad), kSigZ), text("chk")), 34, 1,
         2},
        {"buffer no longer than the signature", text(kDefaultSig), -1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int partial = -7;
        int count = -7;
        EXPECT_EQ(
            scan_buffer(c.buf.data(), kDefaultSig.c_str(), static_cast<int>(kDefaultSig.size()),
                        static_cast<int>(c.buf.size()), &partial, &count),
            c.index);
        EXPECT_EQ(partial, c.partial);
        EXPECT_EQ(count, c.count);
    }
}

// What scan_buffer must find, position by position.
int plain_scan(const Bytes &buf, size_t n, const std::string &sig, int *partial, int *count) {
    const size_t len = sig.size();
    *count = 0;
    *partial = 0;
    int index = -1;
    if (n <= len) {
        return -1;
    }
    for (size_t i = 0; i + len < n; ++i) {
        if (std::memcmp(buf.data() + i, sig.data(), len) == 0 && buf[i + len] == 0) {
            ++*count;
            index = static_cast<int>(i);
        }
    }
    for (size_t i = n - len; i < n; ++i) {
        if (std::memcmp(buf.data() + i, sig.data(), n - i) == 0) {
            *partial = 1;
            return *count == 0 ? static_cast<int>(i) : index;
        }
    }
    return index;
}

// The scan looks at many positions at once: every buffer length around its
// steps, the signature at every position, with and without its terminator,
// a near miss (first and last character, not the middle) beside it, and a
// zero byte just past the buffer that must never count as a terminator.
TEST_F(Search, ScanBufferAgreesWithAPlainScanAtEveryPosition) {
    const std::string &sig = kDefaultSig;
    const size_t len = sig.size();
    std::string near_miss = sig;
    near_miss[len / 2] = 'Q';
    for (size_t n = len; n < len + size_t{3} * 64 + 3; ++n) {
        for (size_t at = 0; at + 1 < n; at += (n > 100 ? 7 : 1)) {
            for (const bool terminated : {true, false}) {
                Bytes buf = filler(n + 1, 'c', static_cast<uint32_t>(n));
                buf[n] = 0;
                for (size_t k = 0; k < len && at + k < n; ++k) {
                    buf[at + k] = static_cast<unsigned char>(sig[k]);
                }
                if (at + len < n) {
                    buf[at + len] = terminated ? 0 : 'x';
                }
                if (at >= len + 1) {
                    std::copy(near_miss.begin(), near_miss.end(), buf.begin() + 0);
                }
                SCOPED_TRACE("length " + std::to_string(n) + " at " + std::to_string(at) +
                             (terminated ? " terminated" : ""));
                int want_partial = 0;
                int want_count = 0;
                const int want = plain_scan(buf, n, sig, &want_partial, &want_count);
                int partial = -7;
                int count = -7;
                EXPECT_EQ(scan_buffer(buf.data(), sig.c_str(), static_cast<int>(len),
                                      static_cast<int>(n), &partial, &count),
                          want);
                EXPECT_EQ(partial, want_partial);
                EXPECT_EQ(count, want_count);
            }
        }
    }
}

TEST_F(Search, OccurrenceInsideTheSecondChunk) {
    Bytes file = filler(2 * K + 100, 'c', 1);
    put_at(file, K + 500, kSigZ);
    const Outcome o = search(file);
    EXPECT_EQ(o.result, static_cast<int32_t>(K + 500));
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.out, line);
}

TEST_F(Search, OccurrenceStraddlingTwoChunksIsFoundOnceWithOneDot) {
    Bytes file = filler(2 * K + 100, 'c', 1);
    put_at(file, K - 6, kSigZ);
    const Outcome o = search(file);
    EXPECT_EQ(o.result, static_cast<int32_t>(K - 6));
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.out, line + ".\n");
}

TEST_F(Search, TerminatorJustPastTheChunkEnd) {
    Bytes file = filler(size_t{2} * K, 'c', 2);
    put_at(file, K - 13, kSigZ);  // every character in the first chunk, the 0 beyond
    const Outcome o = search(file);
    EXPECT_EQ(o.result, static_cast<int32_t>(K - 13));
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.out, line + ".\n");
}

TEST_F(Search, RefutedPartialMatchStillPrintsItsDot) {
    Bytes file = filler(size_t{2} * K, 'c', 4);
    put_at(file, K - 6, text("chk_si"));
    const Outcome o = search(file);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.out, line + ".\n");
}

TEST_F(Search, ChunkWithFullMatchesEndingInAPartialCountsEachOnce) {
    Bytes file = filler(2 * K + 100, 'c', 5);
    put_at(file, K - 100, kSigZ);
    put_at(file, K - 6, kSigZ);
    const Outcome o = search(file);
    EXPECT_EQ(o.result, static_cast<int32_t>(K - 6));
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.out, line + ".\n");
}

TEST_F(Search, OccurrencesInDifferentChunksAndBeyond65535) {
    Bytes file = filler(size_t{5} * K, 'c', 6);
    put_at(file, 100, kSigZ);
    put_at(file, 70001, kSigZ);
    const Outcome o = search(file);
    EXPECT_EQ(o.result, 70001);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.out, line);
}

TEST_F(Search, PartialMatchCutByTheEndOfTheFileIsNoMatch) {
    // Every length of signature prefix at the end of a file of several
    // chunks, and in files too short to step back ten bytes.
    for (size_t len = 1; len <= kDefaultSig.size(); ++len) {
        for (const size_t before : {size_t{2 * K + 77}, size_t{K - 3}, size_t{8}, size_t{1}}) {
            SCOPED_TRACE("prefix " + std::to_string(len) + " after " + std::to_string(before));
            const Outcome o =
                search(join(filler(before, 'c', 8), text(kDefaultSig.substr(0, len))));
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.count, 0);
            // A dot only for a chunk that the file goes on after.
            EXPECT_EQ(o.out, before + len > K && before < K ? line + ".\n" : line);
        }
    }
}

TEST_F(Search, EmptyAndTinyFiles) {
    for (const size_t size : {0, 1, 13, 14}) {
        SCOPED_TRACE(size);
        const Outcome o = search(filler(size, 'c', 9));
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.count, 0);
        EXPECT_EQ(o.out, line);
    }
    const Outcome whole = search(kSigZ);
    EXPECT_EQ(whole.result, 0);
    EXPECT_EQ(whole.count, 1);
}

TEST_F(Search, MissingFile) {
    // Refusals name the target as the command line gave it.
    std::snprintf(run.target_file, sizeof run.target_file, "%s", dir.file("missing").c_str());
    const Outcome o = search_path(dir.file("missing"));
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.count, 0);
    EXPECT_EQ(o.out, "Error - Can't open file (" + dir.file("missing") + ").\n");
}

}  // namespace

namespace {

// The mark read on the search's way is the mark read alone, also where the
// search rewinds past note starts that no chunk held whole: here a note
// across the first chunk's end whose name ends the chunk in the signature's
// first character, so that the next chunk starts 10 bytes before it.
TEST(SearchWithMark, ReadsTheNotesTheRewindSkips) {
    TempDir dir;
    const std::string path = dir.file("target");
    Bytes file = filler(2 * K + 100, 'v', 5);
    const Bytes note = morvex_test::mark_note(BLK_MARK_FUNCTION_LINKED, "crc32");
    put_at(file, K - 16, note);  // its name's 'v' is the chunk's last byte
    write_file(path, file);

    Settings run;
    std::snprintf(run.search_sig, sizeof run.search_sig, "%s", "vortex_signature");
    std::snprintf(run.target_file, sizeof run.target_file, "%s", "TARGET.EXE");
    run.siglen = static_cast<uint16_t>(std::strlen(run.search_sig));
    FILE *stream = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(stream, nullptr);
    morvex_common::MarkScanner marks;
    bool read = false;
    const SearchOutcome outcome = search_target(run, stream, &marks, &read);
    std::fclose(stream);
    EXPECT_EQ(outcome.partial_chunks, 1);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(marks.mark().linked, 1U);  // crc32
}

}  // namespace
