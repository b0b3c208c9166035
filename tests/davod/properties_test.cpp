// Properties of the brander over many synthetic targets (random sizes,
// offsets, signatures, user data; deterministic seeds):
// - a successful branding changes no byte outside the array, writes the
//   record and the user data, and the file then checks with status 0;
// - every refusal before the record is written leaves the file unchanged.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string random_sig(Rng &r, uint32_t lo, uint32_t hi) {
    std::string s;
    const uint32_t n = r.between(lo, hi);
    for (uint32_t i = 0; i < n; ++i) {
        s += static_cast<char>(r.between(33, 126));
    }
    return s;
}

struct Shape {
    bool need_area = false;
    uint32_t max_area = 80;
    uint32_t max_siglen = 40;
};

Case make_case(uint32_t seed, Fn fn, Shape shape = {}) {
    Rng r(seed);
    Case c;
    const bool default_sig = shape.max_siglen >= kDefaultSig.size() && r.below(3) == 0;
    c.sig = default_sig ? kDefaultSig : random_sig(r, 8, shape.max_siglen);
    const size_t hdr = c.sig.size() + 5;
    const uint32_t area = (shape.need_area || r.below(2) == 0) ? r.between(1, shape.max_area) : 0;
    c.arsize =
        static_cast<uint16_t>(area ? std::max<size_t>(16 + area, hdr) : std::max<size_t>(16, hdr));
    c.user_space = area ? c.arsize - 16U : 0;
    const uint32_t size = r.between(600, 60000);
    if (size > K + 300 && r.below(4) == 0) {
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

        struct novblk rec = {};
        blk_record_decode(after.data() + c.offset, &rec);
        EXPECT_EQ(rec.crc, morvex_test::ref_file_value(fn, after, c.offset));
        const struct novblk made = {rec.crc, static_cast<uint32_t>(c.file.size() - 1),
                                    static_cast<int32_t>(c.offset), 0, 0};
        Bytes expected = c.file;
        blk_record_encode(&made, expected.data() + c.offset);
        std::copy(c.user_written.begin(), c.user_written.end(), expected.begin() + c.offset + 16);
        EXPECT_EQ(after, expected);

        uint32_t value = 0;
        unsigned char record[BLK_RECORD_SIZE];
        EXPECT_EQ(calc_crc_file(dir.file("prog").c_str(), static_cast<int32_t>(c.offset), 8000,
                                &value, record),
                  0);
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

}  // namespace
