// Properties of the brander over hundreds of synthetic programs of random
// sizes, signatures, array offsets, user data and block functions: a run
// either brands the file, changing only the array's bytes so that the file
// verifies, or refuses it and leaves it byte for byte as it was; and which
// of the two happens follows from the file.  On the branded files every
// changed byte outside the stored check value is caught by crc32; how often
// the two sums miss a change is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "morvex.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace morvex_test;

namespace {

// Number of synthetic programs; the check function cycles with n % 3, so each of the three
// functions gets every third file, 100 in all.
constexpr int kFiles = 300;
// Rounds per branded file: each round tries one single-byte change and, unless it is skipped, one
// swap of two bytes.
constexpr int kChangesPerFile = 20;

// Tallies for one check function; a miss is a changed file on which calc_crc_file still returns 0.
struct Misses {
    int single_tried = 0;
    int single_missed = 0;
    int swap_tried = 0;
    int swap_missed = 0;
};

// One synthetic program and the command line that brands it.
struct Case {
    Bytes file;
    std::string sig;
    size_t offset = 0;
    size_t array_size = 0;
    bool user_area = false;
    Bytes user_data;  // bytes expected at array byte 16 after branding
    std::vector<std::string> args;
    // Prediction that make draws from the file it built; the test compares it with what the
    // brander does, and why names the last rule that set it.
    bool must_refuse = false;
    std::string why;
};

class Generator {
public:
    // A fixed seed gives the same cases on every run, so a failing file number can be reproduced.
    explicit Generator(uint32_t seed) : rng_(seed) {}

    // Returns a value in [0, n); an n of 0 gives 0 instead of a division by zero.
    size_t below(size_t n) { return n == 0 ? 0 : rng_() % n; }

    Case make(Fn fn, const std::string &user_file_path) {
        Case c;
        // The signature is 8 to 40 characters from 32 to 126, so it holds no zero byte and its
        // terminator is its first 0.
        const size_t siglen = 8 + below(33);
        for (size_t i = 0; i < siglen; ++i) {
            c.sig += static_cast<char>(32 + below(95));
        }
        c.user_area = below(2) == 0;
        // The array holds at least 16 bytes and at least the signature, its terminator, two size
        // bytes, the flag and the version byte; with a user area it is 17 to 316 bytes. Example:
        // siglen 20 with below giving 0 yields max(16, 25, 17) = 25, leaving 9 bytes of user
        // space.
        c.array_size =
            std::max<size_t>(std::max<size_t>(16, siglen + 5), c.user_area ? 17 + below(300) : 0);
        const size_t user_space = c.user_area ? c.array_size - 16 : 0;
        // The file is 1 byte to 300 KiB longer than the array, and the offset lies in [0, size -
        // array_size], so the whole array always fits.
        const size_t size = c.array_size + 1 + below(size_t{300} * 1024);
        c.offset = below(size - c.array_size + 1);
        c.file = random_bytes(size, static_cast<uint32_t>(rng_()));

        Bytes array(c.array_size, 0);
        std::copy(c.sig.begin(), c.sig.end(), array.begin());
        array[siglen + 1] = static_cast<unsigned char>(c.array_size >> 8);
        array[siglen + 2] = static_cast<unsigned char>(c.array_size);
        array[siglen + 3] = c.user_area ? 1 : 0;
        array[siglen + 4] = 20;
        std::copy(array.begin(), array.end(), c.file.begin() + static_cast<long>(c.offset));

        c.args = {"prog", "/s=" + c.sig, std::string("/c=") + fn_name(fn)};

        // Where a record can verify: offset 256 on, its block ending before
        // the end of the file.
        const size_t t = c.offset >= 256 ? (c.offset - 256) % 512 : 0;
        // Predicted refusals by position. Example: offset 300 gives t = 44 and t % 4 = 0, so more
        // than 256 bytes must follow the offset; offset 301 gives t = 45 and needs more than 257.
        if (c.offset < 256) {
            c.must_refuse = true;
            c.why = "offset below 256";
        } else if (size - c.offset <= 256 + t % 4) {
            c.must_refuse = true;
            c.why = "too near the end";
        }

        // Cases 0 and 1 each damage about one file in eight; the other six values leave the array
        // as built.
        switch (below(8)) {
            case 0: {  // a second terminated copy of the signature
                // The copy goes at the start of the file when it and its terminator end before the
                // array, otherwise right after the array; when it would not fit or would overlap
                // the array, nothing is written and no refusal is predicted.
                const size_t at = c.offset >= siglen + 1 ? 0 : c.offset + c.array_size;
                if (at + siglen + 1 <= size &&
                    (at + siglen < c.offset || at >= c.offset + c.array_size)) {
                    std::copy(c.sig.begin(), c.sig.end(), c.file.begin() + static_cast<long>(at));
                    c.file[at + siglen] = 0;
                    c.must_refuse = true;
                    c.why = "signature twice";
                }
                break;
            }
            case 1:  // a stray byte in the zero fill
                // Only arrays with zero fill past the version byte qualify; the nonzero byte lands
                // anywhere from siglen + 5 to the last array byte.
                if (c.array_size > siglen + 5) {
                    c.file[c.offset + siglen + 5 + below(c.array_size - siglen - 5)] = 0x5A;
                    c.must_refuse = true;
                    c.why = "zero fill broken";
                }
                break;
            default:
                break;
        }

        // Values 0 and 1 give a user string, 2 a user file, 3 neither.
        const size_t choice = below(4);
        if (choice == 0 || choice == 1) {  // a user string, sometimes too long
            std::string text;
            // The length is below min(user_space + 5, 70), so a small area can be overshot by up
            // to 4 characters.
            const size_t n = below(std::min<size_t>(user_space + 5, 70));
            for (size_t i = 0; i < n; ++i) {
                text += static_cast<char>('a' + below(26));
            }
            c.args.push_back("/us=" + text);
            // Without a user area the option is still passed, but no outcome is predicted from it;
            // an empty string expects nothing written.
            if (c.user_area && n > 0) {
                // The string is stored with its terminator, so n characters need n + 1 bytes: with
                // 9 bytes of space, 8 characters fit and 9 are refused.
                if (n >= user_space) {
                    c.must_refuse = true;
                    c.why = "user string too long";
                }
                c.user_data.assign(text.begin(), text.end());
                c.user_data.push_back(0);
            }
        } else if (choice == 2) {  // a user file, sometimes too long
            // The file is written under the name the option gives, in the folder where the brander
            // runs. Its bytes are expected without a terminator, yet the same size >= user_space
            // bound predicts a refusal.
            const Bytes data = random_bytes(below(user_space + 5), static_cast<uint32_t>(rng_()));
            write_file(user_file_path, data);
            c.args.push_back("/uf=ud.bin");
            if (c.user_area) {
                if (data.size() >= user_space) {
                    c.must_refuse = true;
                    c.why = "user file too long";
                }
                c.user_data = data;
            }
        }
        return c;
    }

private:
    std::mt19937 rng_;
};

TEST(ManyPrograms, BrandedAndVerifyingOrRefusedAndUnchanged) {
    TempDir dir;
    const std::string path = dir.file("prog");
    Generator gen(20261212);
    Misses misses[3];
    int branded = 0;
    int refused = 0;
    for (int n = 0; n < kFiles; ++n) {
        const Fn fn = kAllFns[n % 3];
        // make writes ud.bin before this run, so each run reads its own user file.
        Case c = gen.make(fn, dir.file("ud.bin"));
        SCOPED_TRACE("file " + std::to_string(n) + ": " + std::to_string(c.file.size()) +
                     " bytes, array of " + std::to_string(c.array_size) + " at " +
                     std::to_string(c.offset) + ", " + fn_name(fn) +
                     (c.must_refuse ? ", refused: " + c.why : ""));
        write_file(path, c.file);
        std::vector<std::string> argv = c.args;
        // The brander goes in front, so "prog" becomes its target file, found in dir.
        argv.insert(argv.begin(), DAVOD_PROGRAM);
        const RunResult r = run_program(argv, dir.path());
        const Bytes after = read_file(path);
        // Success is judged from the printed message, not from the exit code.
        const bool success = r.out.find("successfully updated") != std::string::npos;
        // -1 means the brander did not exit normally, for example because a signal killed it.
        ASSERT_NE(r.exit_code, -1) << r.out;

        if (!success) {
            ++refused;
            EXPECT_TRUE(c.must_refuse) << r.out;
            EXPECT_NE(r.exit_code, 0) << r.out;
            EXPECT_EQ(after, c.file) << "a refused file changed\n" << r.out;
            continue;
        }
        ++branded;
        EXPECT_FALSE(c.must_refuse) << r.out;
        ASSERT_EQ(after.size(), c.file.size());
        // Outside the record and the user data written, nothing changed.
        const size_t data_end = c.offset + 16 + (c.user_area ? c.user_data.size() : 0);
        for (size_t i = 0; i < after.size(); ++i) {
            if (i < c.offset || i >= data_end) {
                ASSERT_EQ(after[i], c.file[i]) << "byte " << i << "\n" << r.out;
            }
        }
        if (c.user_area) {
            EXPECT_TRUE(std::equal(c.user_data.begin(), c.user_data.end(),
                                   after.begin() + static_cast<long>(c.offset + 16)));
        }
        struct novblk rec;
        blk_record_decode(after.data() + c.offset, &rec);
        // The decoded record must name the file size less one and the array's own offset, with
        // first_pt and bufsize 0.
        EXPECT_EQ(rec.fsize, c.file.size() - 1);
        EXPECT_EQ(rec.offset, static_cast<int32_t>(c.offset));
        EXPECT_EQ(rec.first_pt, 0);
        EXPECT_EQ(rec.bufsize, 0);
        // calc_crc_file checks through the global blkfunc, so it is pointed at the function the
        // file was branded with; it is restored after the loop.
        blkfunc = morvex_test::library_fn(fn);
        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE];
        // calc_crc_file returns 0 when the file verifies, and every branded file must.
        ASSERT_EQ(calc_crc_file(path.c_str(), static_cast<int32_t>(c.offset), 8000, &value, record),
                  0);

        // Single changed bytes anywhere but the stored value, and swaps of
        // two differing bytes.
        Misses &m = misses[n % 3];
        for (int k = 0; k < kChangesPerFile; ++k) {
            Bytes changed = after;
            // A position is drawn from size - 4 values, and any at or past the offset is shifted
            // by 4, so the four stored-value bytes are never picked: with offset 1000, 999 stays
            // and 1000 becomes 1004.
            size_t at = gen.below(changed.size() - 4);
            at = at >= c.offset ? at + 4 : at;
            // XOR with 1 to 255 always changes the byte.
            changed[at] ^= static_cast<unsigned char>(1 + gen.below(255));
            write_file(path, changed);
            const int single =
                calc_crc_file(path.c_str(), static_cast<int32_t>(c.offset), 8000, &value, record);
            ++m.single_tried;
            m.single_missed += single == 0 ? 1 : 0;
            // Only crc32 must catch every such change; for the two sums the misses are only
            // counted.
            if (fn == Fn::crc32) {
                EXPECT_NE(single, 0) << "crc32 missed a change of byte " << at;
            }
            changed = after;
            const size_t a = gen.below(changed.size());
            const size_t b = gen.below(changed.size());
            const bool in_value =
                (a >= c.offset && a < c.offset + 4) || (b >= c.offset && b < c.offset + 4);
            // Swaps that touch the stored value, or that swap equal bytes and so change nothing,
            // are skipped and not counted.
            if (in_value || changed[a] == changed[b]) {
                continue;
            }
            std::swap(changed[a], changed[b]);
            write_file(path, changed);
            ++m.swap_tried;
            m.swap_missed += calc_crc_file(path.c_str(), static_cast<int32_t>(c.offset), 8000,
                                           &value, record) == 0
                                 ? 1
                                 : 0;
        }
    }
    // Restores the default so that later tests run with crc32.
    blkfunc = crc32;
    printf("%d files branded, %d refused\n", branded, refused);
    for (const Fn fn : kAllFns) {
        const Misses &m = misses[static_cast<int>(fn)];
        printf("%-8s missed %d of %d single-byte changes and %d of %d two-byte swaps\n",
               fn_name(fn), m.single_missed, m.single_tried, m.swap_missed, m.swap_tried);
    }
    // Both outcomes must occur often enough to test both properties: over 100 files branded and
    // over 15 refused.
    EXPECT_GT(branded, kFiles / 3);
    EXPECT_GT(refused, kFiles / 20);
}

}  // namespace
