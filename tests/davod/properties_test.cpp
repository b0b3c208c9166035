// Properties of the brander over many synthetic targets, all drawn by one
// generator (random sizes, offsets, signatures, user data; deterministic
// seeds):
// - a successful branding changes no byte outside the array, writes the
//   record and the user data, and the file then checks with status 0;
// - every refusal before the record is written leaves the file unchanged;
// - over hundreds of programs with the array anywhere and some of them
//   spoiled, a run either brands the file so that it verifies or refuses it
//   and leaves it as it was, and which of the two happens follows from the
//   file;
// - on the branded files every changed byte outside the stored check value
//   is caught by crc32; how often the two sums miss a change is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "davod/signature_search.h"
#include "davod_fixture.h"
#include "morvex.h"
#include "reference_checks.h"
#include "temp_dir.h"

using namespace davod_test;
using morvex_test::Fn;
using morvex_test::read_file;
using morvex_test::TempDir;
using morvex_test::write_file;

namespace {

constexpr uint32_t K = kSearchChunk;
constexpr uint32_t kCasesPerFunction = 70;
constexpr uint32_t kCasesPerRefusal = 15;

// mt19937 is the same everywhere; the library's distributions are not.
class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(g_() % n); }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }

private:
    std::mt19937 g_;
};

// A target, the command line that brands it, and what the branding writes.
struct Case {
    std::string sig;
    Bytes file;
    uint32_t offset = 0;
    uint16_t arsize = 0;
    uint32_t user_space = 0;  // 0: no user area
    std::vector<std::string> args;
    Bytes user_written;  // written at offset + 16
    Bytes user_file;     // contents of data.bin
};

std::string random_text(Rng &r, size_t n, bool safe_start) {
    static const std::string chars =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_ .:-";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // A value that began with c=, s=, n or vb would also pass those tests.
        s += (i == 0 && safe_start) ? chars[r.below(10)]
                                    : chars[r.below(static_cast<uint32_t>(chars.size()))];
    }
    return s;
}

std::string random_sig(Rng &r, uint32_t lo, uint32_t hi, bool blanks) {
    std::string s;
    const uint32_t n = r.between(lo, hi);
    for (uint32_t i = 0; i < n; ++i) {
        s += static_cast<char>(r.between(blanks && i > 0 ? 32 : 33, 126));
    }
    return s;
}

struct Shape {
    bool need_area = false;
    uint32_t max_area = 80;
    uint32_t max_siglen = 40;
    // Files of 600 to max_size bytes; with anywhere, the array anywhere in
    // the file, often where no record can verify, and blanks inside random
    // signatures.
    uint32_t max_size = 60000;
    bool anywhere = false;
};

Case make_case(uint32_t seed, Fn fn, Shape shape = {}) {
    Rng r(seed);
    Case c;
    const bool default_sig = shape.max_siglen >= kDefaultSig.size() && r.below(3) == 0;
    c.sig = default_sig ? kDefaultSig : random_sig(r, 8, shape.max_siglen, shape.anywhere);
    const size_t hdr = c.sig.size() + 5;
    const uint32_t area = (shape.need_area || r.below(2) == 0) ? r.between(1, shape.max_area) : 0;
    c.arsize =
        static_cast<uint16_t>(area ? std::max<size_t>(16 + area, hdr) : std::max<size_t>(16, hdr));
    c.user_space = area ? c.arsize - 16U : 0;
    const uint32_t size = r.between(600, shape.max_size);
    if (shape.anywhere) {
        // A quarter of the arrays near the start or the end, where records
        // stop fitting: below 300, or 252 to 260 bytes before the end.
        const uint32_t span = size - c.arsize + 1U;
        const uint32_t end_gap = std::max<uint32_t>(c.arsize, 252) + r.below(9);
        const uint32_t where = r.below(8);
        c.offset = where == 0   ? r.below(std::min<uint32_t>(span, 300))
                   : where == 1 ? size - end_gap
                                : r.below(span);
    } else if (size > K + 300 && r.below(4) == 0) {
        c.offset = K - r.between(1, static_cast<uint32_t>(c.sig.size()));  // straddles a chunk
    } else {
        c.offset = r.between(256, size - 262);
    }
    c.file = make_target(size, c.offset, make_array(c.sig, c.arsize, area ? 1 : 0), c.sig[0], seed);
    c.args = {"prog", std::string("/c=") + morvex_test::fn_name(fn)};
    if (!default_sig) {
        c.args.push_back("/s=" + c.sig);
    }
    if (area > 0) {
        switch (r.below(3)) {
            case 0:
                break;
            case 1: {
                const std::string s =
                    random_text(r, r.below(std::min<uint32_t>(c.user_space, 70)), true);
                c.args.push_back("/us=" + s);
                if (!s.empty()) {
                    c.user_written.assign(s.begin(), s.end());
                    c.user_written.push_back(0);
                }
                break;
            }
            default:
                c.user_file = morvex_test::random_bytes(r.below(c.user_space), seed + 1);
                c.args.push_back("/uf=data.bin");
                c.user_written = c.user_file;
                break;
        }
    } else if (r.below(4) == 0) {
        c.args.push_back("/us=7 no room for this");
    }
    return c;
}

morvex_test::RunResult run_case(const TempDir &dir, const Case &c) {
    write_file(dir.file("prog"), c.file);
    if (std::find(c.args.begin(), c.args.end(), "/uf=data.bin") != c.args.end()) {
        write_file(dir.file("data.bin"), c.user_file);
    }
    return run_davod(c.args, dir.path());
}

// The file check's status for the record at offset, with blkfunc.
int check_file(const std::string &path, uint32_t offset) {
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    return calc_crc_file(path.c_str(), static_cast<int32_t>(offset), 8000, &value, record);
}

// The branded file after is c's file with the record and the user data
// written, the record holding fn's check value of after.
void expect_branded(const Case &c, Fn fn, const Bytes &after) {
    struct novblk rec = {};
    blk_record_decode(after.data() + c.offset, &rec);
    EXPECT_EQ(rec.crc, morvex_test::ref_file_value(fn, after, c.offset));
    const struct novblk made = {rec.crc, static_cast<uint32_t>(c.file.size() - 1),
                                static_cast<int32_t>(c.offset), 0, 0};
    Bytes expected = c.file;
    blk_record_encode(&made, expected.data() + c.offset);
    std::copy(c.user_written.begin(), c.user_written.end(), expected.begin() + c.offset + 16);
    EXPECT_EQ(after, expected);
}

// ---- Successful brandings.

class BrandingProperties : public ::testing::TestWithParam<Fn> {
protected:
    void TearDown() override { blkfunc = crc32; }
};

TEST_P(BrandingProperties, ChangeOnlyTheArrayAndVerify) {
    const Fn fn = GetParam();
    blkfunc = morvex_test::library_fn(fn);
    // The cases must cover what matters, whatever the generator draws.
    int straddling = 0;
    int with_user_string = 0;
    int with_user_file = 0;
    for (uint32_t i = 0; i < kCasesPerFunction; ++i) {
        const uint32_t seed = 1000 * static_cast<uint32_t>(fn) + i;
        const Case c = make_case(seed, fn);
        straddling += c.offset < K && c.offset + c.sig.size() >= K;
        with_user_string += c.user_space > 0 && c.args.back().rfind("/us=", 0) == 0;
        with_user_file += c.user_space > 0 && c.args.back() == "/uf=data.bin";
        SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(c.offset) +
                     ", size " + std::to_string(c.file.size()));
        TempDir dir;
        const auto r = run_case(dir, c);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const Bytes after = read_file(dir.file("prog"));
        ASSERT_EQ(after.size(), c.file.size());

        expect_branded(c, fn, after);
        EXPECT_EQ(check_file(dir.file("prog"), c.offset), 0);
    }
    EXPECT_GT(straddling, 3);
    EXPECT_GT(with_user_string, 3);
    EXPECT_GT(with_user_file, 3);
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, BrandingProperties,
                         ::testing::ValuesIn(morvex_test::kAllFns),
                         [](const ::testing::TestParamInfo<Fn> &row) {
                             return std::string(morvex_test::fn_name(row.param));
                         });

// ---- Refusals before the record is written.

struct Refusal {
    const char *name;
    int exit_code;
    // Turns a brandable case into a refused one.
    void (*spoil)(Case &c, Rng &r, uint32_t seed);
    Shape shape;
};

void put_array(Case &c, uint32_t at, const Bytes &array) {
    const size_t n = std::min<size_t>(array.size(), c.file.size() - at);
    std::copy(array.begin(), array.begin() + static_cast<long>(n), c.file.begin() + at);
}

void move_array(Case &c, uint32_t to, uint32_t seed) {
    c.file = filler(c.file.size(), c.sig[0], seed);
    c.offset = to;
    put_array(c, to, make_array(c.sig, c.arsize, c.user_space ? 1 : 0));
}

const Refusal kRefusals[] = {
    {"NotFound",
     1,
     [](Case &c, Rng &, uint32_t seed) { c.file = filler(c.file.size(), c.sig[0], seed); },
     {}},
    {"FoundTwice",
     1,
     [](Case &c, Rng &r, uint32_t) {
         uint32_t at = 0;
         do {
             at = r.below(static_cast<uint32_t>(c.file.size()) - c.arsize);
         } while (at + c.arsize > c.offset && at < c.offset + c.arsize);
         put_array(c, at, make_array(c.sig, c.arsize));
     },
     {}},
    {"SizeOutOfRange",
     254,
     [](Case &c, Rng &r, uint32_t) {
         const size_t hdr = c.sig.size() + 5;
         const uint32_t low = std::max<uint32_t>(16, static_cast<uint32_t>(hdr));
         const uint32_t size = r.below(2) ? r.below(low) : r.between(32768, 65535);
         c.file[c.offset + c.sig.size() + 1] = static_cast<unsigned char>(size >> 8);
         c.file[c.offset + c.sig.size() + 2] = static_cast<unsigned char>(size);
     },
     {}},
    {"ZeroFillNotZero",
     254,
     [](Case &c, Rng &r, uint32_t seed) {
         const uint32_t hdr = static_cast<uint32_t>(c.sig.size() + 5);
         c.arsize = static_cast<uint16_t>(std::max<uint32_t>(c.arsize, hdr + 1));
         move_array(c, c.offset, seed);
         c.file[c.offset + r.between(hdr, c.arsize - 1U)] =
             static_cast<unsigned char>(r.between(1, 255));
     },
     {}},
    {"OffsetBelow256",
     254,
     [](Case &c, Rng &r, uint32_t seed) { move_array(c, r.below(256), seed); },
     {}},
    {"RecordInTheLastBlock",
     254,
     [](Case &c, Rng &r, uint32_t seed) {
         const auto size = static_cast<uint32_t>(c.file.size());
         const uint32_t d = r.between(std::max<uint32_t>(60, c.arsize), 256);
         move_array(c, size - d, seed);
     },
     {}},
    {"SignatureAreaCutByTheEnd",
     254,
     [](Case &c, Rng &r, uint32_t seed) {
         const auto size = static_cast<uint32_t>(c.file.size());
         move_array(c, size - r.between(static_cast<uint32_t>(c.sig.size()) + 1, 59), seed);
     },
     {}},
    {"FileEndsInsideTheArray",
     1,
     [](Case &c, Rng &r, uint32_t seed) {
         c.arsize = static_cast<uint16_t>(r.between(300, 3000));
         c.user_space = 0;
         const auto size = static_cast<uint32_t>(c.file.size());
         move_array(c, size - r.between(260, std::min<uint32_t>(c.arsize - 1U, size - 1)), seed);
     },
     {}},
    {"UserStringTooLong",
     1,
     [](Case &c, Rng &r, uint32_t) {
         c.args.push_back("/us=" + random_text(r, r.between(c.user_space, 74), true));
     },
     {true, 58, 40}},
    {"BothUserSwitches",
     1,
     [](Case &c, Rng &r, uint32_t) {
         c.args.push_back("/us=" + random_text(r, 1, true));
         c.args.push_back("/uf=data.bin");
         c.user_file = Bytes(1, 'x');
     },
     {true, 80, 40}},
    {"UserFileTooLong",
     1,
     [](Case &c, Rng &r, uint32_t seed) {
         const uint32_t n = r.below(4) == 0 ? 31001 : r.between(c.user_space, c.user_space + 99);
         c.user_file = morvex_test::random_bytes(n, seed);
         c.args.push_back("/uf=data.bin");
     },
     {true, 80, 40}},
    {"UserFileMissing",
     1,
     [](Case &c, Rng &, uint32_t) { c.args.push_back("/uf=missing.bin"); },
     {true, 80, 40}},
    {"SixteenByteArrayWithFlag",
     1,
     [](Case &c, Rng &, uint32_t seed) {
         c.arsize = 16;
         c.user_space = 1;  // flag set
         move_array(c, c.offset, seed);
     },
     {false, 80, 11}},
    {"ShortSignature",
     2,
     [](Case &c, Rng &r, uint32_t) { c.args.push_back("/s=" + random_text(r, r.below(8), true)); },
     {}},
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class RefusalProperties : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalProperties, LeaveTheFileUnchanged) {
    const Refusal &refusal = GetParam();
    for (uint32_t i = 0; i < kCasesPerRefusal; ++i) {
        uint32_t seed = 50000 + 1000 * i;
        for (const char *p = refusal.name; *p != '\0'; ++p) {
            seed += static_cast<unsigned char>(*p);
        }
        const Fn fn = morvex_test::kAllFns[i % 3];
        Case c = make_case(seed, fn, refusal.shape);
        // Drop the user data of the brandable case; refusals add their own.
        c.args.resize(c.args.size() - (c.args.back().rfind("/u", 0) == 0 ? 1 : 0));
        c.user_file.clear();
        Rng r(seed + 7);
        refusal.spoil(c, r, seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(c.offset) +
                     ", size " + std::to_string(c.file.size()));
        TempDir dir;
        const auto out = run_case(dir, c);
        EXPECT_EQ(out.exit_code, refusal.exit_code) << out.out;
        EXPECT_EQ(out.out.find("Calculating"), std::string::npos) << out.out;
        EXPECT_TRUE(read_file(dir.file("prog")) == c.file) << "the target changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusalProperties, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &row) {
                             return std::string(row.param.name);
                         });

// ---- Hundreds of programs, some of them spoiled.

constexpr int kFiles = 300;
constexpr int kChangesPerFile = 20;

// Whether a record at offset can verify in a file of size bytes: from offset
// 256 on, its first block ending before the end of the file.
bool record_fits(size_t size, size_t offset) {
    if (offset < 256) {
        return false;
    }
    const size_t t = (offset - 256) % 512;
    return size - offset > 256 + t % 4;
}

bool fits(const Refusal &refusal, const Case &c) {
    return c.sig.size() <= refusal.shape.max_siglen &&
           (!refusal.shape.need_area ||
            (c.user_space > 0 && c.user_space <= refusal.shape.max_area));
}

struct Misses {
    int single_tried = 0;
    int single_missed = 0;
    int swap_tried = 0;
    int swap_missed = 0;
};

// Single changed bytes anywhere but the stored value, and swaps of two
// differing bytes, in a branded file.
void change_bytes(const std::string &path, const Bytes &branded, uint32_t offset, Fn fn, Rng &r,
                  Misses &m) {
    const auto size = static_cast<uint32_t>(branded.size());
    for (int k = 0; k < kChangesPerFile; ++k) {
        Bytes changed = branded;
        uint32_t at = r.below(size - 4);
        at = at >= offset ? at + 4 : at;
        changed[at] ^= static_cast<unsigned char>(r.between(1, 255));
        write_file(path, changed);
        const int single = check_file(path, offset);
        ++m.single_tried;
        m.single_missed += single == 0 ? 1 : 0;
        if (fn == Fn::crc32) {
            EXPECT_NE(single, 0) << "crc32 missed a change of byte " << at;
        }
        changed = branded;
        const uint32_t a = r.below(size);
        const uint32_t b = r.below(size);
        const bool in_value = (a >= offset && a < offset + 4) || (b >= offset && b < offset + 4);
        if (in_value || changed[a] == changed[b]) {
            continue;
        }
        std::swap(changed[a], changed[b]);
        write_file(path, changed);
        ++m.swap_tried;
        m.swap_missed += check_file(path, offset) == 0 ? 1 : 0;
    }
}

TEST(ManyPrograms, BrandedAndVerifyingOrRefusedAndUnchanged) {
    if (!DAVOD_MANY_PROGRAMS) {
        GTEST_SKIP() << "too slow for this host's runs";
    }
    const Shape shape{false, 300, 40, 300 * 1024, true};
    Misses misses[3];
    int branded = 0;
    int refused = 0;
    int unplaced = 0;
    for (int n = 0; n < kFiles; ++n) {
        const Fn fn = morvex_test::kAllFns[n % 3];
        const uint32_t seed = 90000 + static_cast<uint32_t>(n);
        Case c = make_case(seed, fn, shape);
        Rng r(seed + 7);
        std::string why = record_fits(c.file.size(), c.offset) ? "" : "no record fits";
        if (why.empty() && r.below(4) == 0) {
            const Refusal &refusal =
                kRefusals[r.below(static_cast<uint32_t>(std::size(kRefusals)))];
            if (fits(refusal, c)) {
                refusal.spoil(c, r, seed);
                why = refusal.name;
            }
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", offset " + std::to_string(c.offset) +
                     ", size " + std::to_string(c.file.size()) + ", " + morvex_test::fn_name(fn) +
                     (why.empty() ? "" : ", refused: " + why));
        TempDir dir;
        const auto out = run_case(dir, c);
        const Bytes after = read_file(dir.file("prog"));
        ASSERT_NE(out.exit_code, -1) << out.out;
        if (out.exit_code != 0) {
            ++refused;
            unplaced += why == "no record fits" ? 1 : 0;
            EXPECT_FALSE(why.empty()) << out.out;
            EXPECT_TRUE(after == c.file) << "a refused file changed\n" << out.out;
            continue;
        }
        ++branded;
        EXPECT_TRUE(why.empty()) << out.out;
        ASSERT_EQ(after.size(), c.file.size());
        expect_branded(c, fn, after);
        blkfunc = morvex_test::library_fn(fn);
        ASSERT_EQ(check_file(dir.file("prog"), c.offset), 0);
        change_bytes(dir.file("prog"), after, c.offset, fn, r, misses[n % 3]);
    }
    blkfunc = crc32;
    printf("%d files branded, %d refused (%d where no record fits)\n", branded, refused, unplaced);
    for (const Fn fn : morvex_test::kAllFns) {
        const Misses &m = misses[static_cast<int>(fn)];
        printf("%-8s missed %d of %d single-byte changes and %d of %d two-byte swaps\n",
               morvex_test::fn_name(fn), m.single_missed, m.single_tried, m.swap_missed,
               m.swap_tried);
    }
    EXPECT_GT(branded, kFiles / 3);
    EXPECT_GT(refused, kFiles / 20);
    EXPECT_GT(unplaced, kFiles / 20);
}

}  // namespace
