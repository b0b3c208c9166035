// The file check's long runs of blocks (for the library's own functions)
// against its block loop (for a program's own function): the same status and
// value for random lengths and record offsets on both sides of the window
// boundaries, for every function and code path; a program's own function
// still sees exactly the block sequence.
#include "span_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "morvex.h"
#include "record_fixture.h"
#include "record_layout.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kReadWindow = 256 * 1024;
constexpr int32_t kSmallWindow = 8192;
// Mapped windows end at multiples of this (or at the file's end).
constexpr int32_t kMapWindowEnd = 2 * 1024 * 1024;

// The same functions as a program's own: the file check cannot tell them
// from any other, so it hands them the file block by block.
unsigned long own_crc32(char *b, int n, unsigned long v) { return crc32(b, n, v); }
unsigned long own_chksum8(char *b, int n, unsigned long v) { return chksum8(b, n, v); }
unsigned long own_chksum32(char *b, int n, unsigned long v) { return chksum32(b, n, v); }

blk_check_fn own_function(Fn fn) {
    switch (fn) {
        case Fn::crc32:
            return own_crc32;
        case Fn::chksum8:
            return own_chksum8;
        case Fn::chksum32:
            return own_chksum32;
    }
    return nullptr;
}

BlkBlockLayout layout_of(int32_t fsiz, int32_t idx) {
    return BlkBlockLayout{fsiz, blk_layout::first_block_length(idx), idx};
}

struct Outcome {
    int status;
    uint32_t value;
};

// The block loop over the bytes a file still holds (maybe fewer than the
// length measured in the layout): first block, full blocks with the record's
// five bytes zeroed, final block; a block the file no longer holds ends it
// with status 8, 9 or 10.
Outcome block_loop(blk_check_fn fn, const Bytes &file, const BlkBlockLayout &l) {
    const auto holds = [&](int32_t pos, int32_t n) {
        return static_cast<size_t>(pos) + static_cast<size_t>(n) <= file.size();
    };
    unsigned char block[kBlock + 4];
    uint32_t value = 0xFFFFFFFFU;
    if (!holds(0, l.first_pt)) {
        return {8, value};
    }
    std::memcpy(block, file.data(), static_cast<size_t>(l.first_pt));
    value = static_cast<uint32_t>(fn(reinterpret_cast<char *>(block), l.first_pt, value));
    int32_t sofar = l.first_pt;
    for (; sofar < l.fsiz - kBlock; sofar += kBlock) {
        if (!holds(sofar, kBlock)) {
            return {9, value};
        }
        std::memcpy(block, file.data() + sofar, kBlock);
        if (sofar <= l.idxbegin && l.idxbegin < sofar + kBlock) {
            std::memset(block + (l.idxbegin - sofar), 0, 5);
        }
        value = static_cast<uint32_t>(fn(reinterpret_cast<char *>(block), kBlock, value));
    }
    const int32_t rdlen = l.fsiz - sofar;
    if (rdlen < 1 || rdlen > kBlock || !holds(sofar, rdlen)) {
        return {10, value};
    }
    std::memcpy(block, file.data() + sofar, static_cast<size_t>(rdlen));
    return {0, static_cast<uint32_t>(fn(reinterpret_cast<char *>(block), rdlen, value))};
}

Outcome in_spans(const std::string &path, const BlkBlockLayout &l, blk_check_fn fn,
                 BlkWindowPolicy policy) {
    FILE *f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) {
        return {-100, 0};
    }
    Outcome out{-100, 0xFFFFFFFFU};
    EXPECT_TRUE(blk_check_in_spans(f, l, fn, policy, &out.value, &out.status));
    std::fclose(f);
    return out;
}

// Lengths and offsets near the window boundaries, where runs are cut.
std::vector<std::pair<int32_t, int32_t>> sizes_and_offsets(uint32_t seed, int32_t window,
                                                           int count) {
    std::vector<std::pair<int32_t, int32_t>> cases;
    uint32_t x = seed;
    const auto next = [&x](uint32_t n) {
        x = x * 1664525U + 1013904223U;
        return (x >> 8) % n;
    };
    for (int i = 0; i < count; ++i) {
        const int32_t k = static_cast<int32_t>(next(4));
        int32_t size = k * window + static_cast<int32_t>(next(4000)) - 2000;
        size = size < 300 ? 300 + static_cast<int32_t>(next(3000)) : size;
        int32_t idx = 256;
        switch (next(4)) {
            case 0:  // anywhere
                idx = 256 + static_cast<int32_t>(next(static_cast<uint32_t>(size - 260)));
                break;
            case 1:  // close to the end: the record may lie in the final block
                idx = size - 4 - static_cast<int32_t>(next(600));
                break;
            case 2:  // close to a window boundary
                idx =
                    static_cast<int32_t>(next(static_cast<uint32_t>(size / window + 1))) * window +
                    static_cast<int32_t>(next(1200)) - 600;
                break;
            default:  // the lowest offsets: first blocks of 0 to 514 bytes
                idx = 256 + static_cast<int32_t>(next(520));
                break;
        }
        idx = idx < 256 ? 256 : (idx > size - 4 ? size - 4 : idx);
        cases.emplace_back(size, idx);
    }
    return cases;
}

class SpanCheck : public ::testing::TestWithParam<CpuLevel> {
protected:
    void SetUp() override { force_cpu_features(GetParam().allowed); }
    void TearDown() override {
        blkfunc = crc32;
        force_cpu_features(~0U);
    }

    TempDir dir;
    std::string path = dir.file("target.bin");
};

TEST_P(SpanCheck, CalcCrcFileGivesWhatTheBlockLoopGives) {
    uint32_t seed = 1;
    for (const auto &[size, idx] : sizes_and_offsets(7, kReadWindow, 12)) {
        Bytes bytes = random_bytes(static_cast<size_t>(size), seed++);
        put_record(bytes, static_cast<uint32_t>(idx), seed * 0x9E3779B9U);
        write_file(path, bytes);
        for (Fn fn : kAllFns) {
            SCOPED_TRACE(std::string(fn_name(fn)) + " size " + std::to_string(size) + " record " +
                         std::to_string(idx));
            unsigned char own_record[BLK_RECORD_SIZE];
            unsigned char record[BLK_RECORD_SIZE];
            uint32_t own_value = 0;
            uint32_t value = 0;
            blkfunc = own_function(fn);
            const int own_status = calc_crc_file(path.c_str(), idx, 8000, &own_value, own_record);
            blkfunc = library_fn(fn);
            EXPECT_EQ(calc_crc_file(path.c_str(), idx, 8000, &value, record), own_status);
            EXPECT_EQ(value, own_value);
            EXPECT_EQ(value, ref_file_value(fn, bytes, static_cast<uint32_t>(idx)));
            EXPECT_EQ(0, std::memcmp(record, own_record, BLK_RECORD_SIZE));
        }
    }
}

// A long file is read in windows of kReadWindow bytes, a short one (up to
// 256 KiB) in windows of kSmallWindow bytes.
TEST_P(SpanCheck, AFileShorterThanMeasuredEndsWithTheBlockLoopsStatus) {
    struct Case {
        int32_t fsiz;
        int32_t idx;
        int32_t window;
    };
    for (const Case c : {Case{2 * kReadWindow + 3000, kReadWindow + 77, kReadWindow},
                         Case{5 * kSmallWindow + 3000, 2 * kSmallWindow + 77, kSmallWindow}}) {
        const BlkBlockLayout l = layout_of(c.fsiz, c.idx);
        const Bytes whole = random_bytes(static_cast<size_t>(c.fsiz), 3);
        const int32_t w = c.window;
        // Cut before, inside and after the first block, on and off block and
        // window boundaries, inside the final block, and not at all.
        const int32_t full_end = c.fsiz - 1 - (c.fsiz - 1 - l.first_pt) % kBlock;
        for (const int32_t held :
             {0, l.first_pt - 1, l.first_pt, l.first_pt + 511, w - 1, w, w + l.first_pt,
              w + l.first_pt + 512 * 7 + 100, 2 * w + l.first_pt, full_end, full_end + 1,
              c.fsiz - 1, c.fsiz}) {
            if (held < 0) {
                continue;
            }
            write_file(path, Bytes(whole.begin(), whole.begin() + held));
            const Bytes file = read_file(path);
            for (Fn fn : kAllFns) {
                // A file already shorter than measured is read, never mapped.
                for (const BlkWindowPolicy policy :
                     {BlkWindowPolicy::kReadOnly, BlkWindowPolicy::kMapAny}) {
                    SCOPED_TRACE(std::string(fn_name(fn)) + " size " + std::to_string(c.fsiz) +
                                 " holding " + std::to_string(held) +
                                 (policy == BlkWindowPolicy::kMapAny ? " mapped" : " read"));
                    const Outcome expected = block_loop(library_fn(fn), file, l);
                    const Outcome got = in_spans(path, l, library_fn(fn), policy);
                    EXPECT_EQ(got.status, expected.status);
                    EXPECT_EQ(got.value, expected.value);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SpanCheck, ::testing::ValuesIn(cpu_levels()),
                         [](const ::testing::TestParamInfo<CpuLevel> &level) {
                             return level.param.name;
                         });

// Records on both sides of the mapped windows' boundaries: the same values
// as the block loop over the same bytes.
void expect_mapped_runs_match(const std::string &path, BlkWindowPolicy policy) {
    const Bytes file = read_file(path);
    const auto fsiz = static_cast<int32_t>(file.size());
    std::vector<int32_t> offsets = {256, 257, 767, fsiz - 260, fsiz - 4};
    for (int32_t w = kMapWindowEnd; w < fsiz; w += kMapWindowEnd) {
        for (const int32_t d : {-70000, -65536, -600, -258, -1, 0, 3, 255, 65536}) {
            offsets.push_back(w + d);
        }
    }
    for (const int32_t idx : offsets) {
        if (idx < 256 || idx > fsiz - 4) {
            continue;
        }
        const BlkBlockLayout l = layout_of(fsiz, idx);
        for (Fn fn : kAllFns) {
            SCOPED_TRACE(std::string(fn_name(fn)) + " record " + std::to_string(idx));
            const Outcome expected = block_loop(library_fn(fn), file, l);
            const Outcome got = in_spans(path, l, library_fn(fn), policy);
            EXPECT_EQ(got.status, expected.status);
            EXPECT_EQ(got.value, expected.value);
        }
    }
}

// The running program's own file, which the check maps where the system
// allows.
TEST(SpanCheckMapped, TheRunningProgramsOwnFile) {
    const char *self = blk_self_path(nullptr);
    if (self == nullptr) {
        GTEST_SKIP() << "this host does not name the running program's file";
    }
    expect_mapped_runs_match(self, BlkWindowPolicy::kMapRunningImage);
}

// Any file, for a caller that makes mapping safe: several windows and a
// part of one.
TEST(SpanCheckMapped, AnyFileWhenTheCallerAllowsIt) {
    TempDir dir;
    const std::string path = dir.file("mapped.bin");
    write_file(path, random_bytes(4 * kMapWindowEnd + 12345, 21));
    expect_mapped_runs_match(path, BlkWindowPolicy::kMapAny);
}

// A program's own block function, recording what it is handed.
std::vector<int> seen_counts;
Bytes seen_bytes;

unsigned long recording(char *buf, int count, unsigned long value) {
    seen_counts.push_back(count);
    seen_bytes.insert(seen_bytes.end(), buf, buf + count);
    return crc32(buf, count, value);
}

TEST(OwnBlockFunction, IsHandedExactlyTheBlockSequence) {
    TempDir dir;
    const std::string path = dir.file("target.bin");
    struct Case {
        int32_t size;
        int32_t idx;
    };
    // A record in a full block past the first read window; one in the final
    // block; a file of exactly whole blocks after an empty first block.
    for (const Case c : {Case{3 * kReadWindow + 1234, kReadWindow + 4001},
                         Case{kReadWindow + 700, kReadWindow + 600}, Case{256 + 4 * 512, 256}}) {
        Bytes bytes = random_bytes(static_cast<size_t>(c.size), 17);
        put_record(bytes, static_cast<uint32_t>(c.idx), 0);
        write_file(path, bytes);
        const BlkBlockLayout l = layout_of(c.size, c.idx);
        std::vector<int> counts = {l.first_pt};
        int32_t sofar = l.first_pt;
        Bytes expected(bytes.begin(), bytes.end());
        for (; sofar < c.size - kBlock; sofar += kBlock) {
            counts.push_back(kBlock);
            if (sofar <= c.idx && c.idx < sofar + kBlock) {
                std::memset(expected.data() + c.idx, 0, 5);
            }
        }
        counts.push_back(c.size - sofar);

        for (const bool through_morvex : {false, true}) {
            SCOPED_TRACE("size " + std::to_string(c.size) +
                         (through_morvex ? " through morvex" : " through calc_crc_file"));
            seen_counts.clear();
            seen_bytes.clear();
            blkfunc = recording;
            int status = 0;
            if (through_morvex) {
                unsigned char saved[BLK_RECORD_SIZE];
                std::memcpy(saved, sig_array, sizeof saved);
                put_record(bytes, static_cast<uint32_t>(c.idx), 0);
                std::memcpy(sig_array, bytes.data() + c.idx, BLK_RECORD_SIZE);
                status = morvex(path.c_str(), 8000);
                std::memcpy(sig_array, saved, sizeof saved);
            } else {
                uint32_t value = 0;
                unsigned char record[BLK_RECORD_SIZE];
                status = calc_crc_file(path.c_str(), c.idx, 8000, &value, record);
            }
            blkfunc = crc32;
            EXPECT_TRUE(status == 0 || status == -1) << status;
            EXPECT_EQ(seen_counts, counts);
            EXPECT_TRUE(seen_bytes == expected);
        }
    }
}

}  // namespace
