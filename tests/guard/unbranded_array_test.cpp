// What the guard takes for a module that has never been branded: the array
// exactly as hdrgen generates it, for every way hdrgen sizes it, and nothing
// else (any one byte changed, a branded record, another user area size).
#include "lib/unbranded_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "hdrgen/args.h"
#include "hdrgen/array_layout.h"
#include "hdrgen/settings.h"
#include "hdrgen/signature_check.h"

namespace {

struct Generated {
    std::vector<unsigned char> array;
    int user_data_size;
};

// The array that hdrgen writes for this command line.
Generated generate(std::vector<const char *> args) {
    args.insert(args.begin(), "hdrgen");
    std::vector<char *> argv;
    argv.reserve(args.size());
    for (const char *arg : args) {
        argv.push_back(const_cast<char *>(arg));
    }
    hdrgen::Settings s;
    if (argv.size() > 1) {
        hdrgen::take_signature(s, argv[1]);
    }
    hdrgen::do_args(s, static_cast<int>(argv.size()), argv.data());
    hdrgen::set_defaults(s);
    int siglen = 0;
    EXPECT_TRUE(hdrgen::check_signature(s, siglen));
    hdrgen::size_array(s, siglen);
    Generated g{std::vector<unsigned char>(static_cast<uint16_t>(s.arsize)), s.user_data_size};
    hdrgen::fill_array(s, siglen, g.array.data());
    return g;
}

struct Case {
    const char *name;
    std::vector<const char *> args;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class UnbrandedArray : public ::testing::TestWithParam<Case> {};

TEST_P(UnbrandedArray, GeneratedIsUnbranded) {
    const Generated g = generate(GetParam().args);
    EXPECT_EQ(blk_array_unbranded(g.array.data(), g.user_data_size), 1);
}

// A bit that makes every byte of a generated array something hdrgen never
// writes there: no printable character, terminator, size, flag, version or
// fill has it in common with its changed self.
TEST_P(UnbrandedArray, AnyChangedByteIsNot) {
    const Generated g = generate(GetParam().args);
    for (size_t i = 0; i < g.array.size(); ++i) {
        std::vector<unsigned char> changed = g.array;
        changed[i] ^= 0x80U;
        EXPECT_EQ(blk_array_unbranded(changed.data(), g.user_data_size), 0) << "byte " << i;
    }
}

// A user area where the array has none, none where it has one, one larger
// than the array holds, or none that hdrgen can make.
TEST_P(UnbrandedArray, OtherUserAreaIsNot) {
    const Generated g = generate(GetParam().args);
    const int too_large = static_cast<int>(g.array.size()) - 15;
    for (const int size : {g.user_data_size > 0 ? 0 : 1, too_large, -1, 31001}) {
        EXPECT_EQ(blk_array_unbranded(g.array.data(), size), 0) << size;
    }
}

// A size larger than hdrgen makes for this signature and user area is read
// no further, even where zeros follow.
TEST_P(UnbrandedArray, LargerSizeIsNot) {
    const Generated g = generate(GetParam().args);
    const size_t siglen = std::strlen(reinterpret_cast<const char *>(g.array.data()));
    const size_t larger = std::max<size_t>(g.array.size(), 45) + 1;
    std::vector<unsigned char> padded = g.array;
    padded.resize(larger);
    padded[siglen + 1] = static_cast<unsigned char>(larger >> 8);
    padded[siglen + 2] = static_cast<unsigned char>(larger & 0xFFU);
    EXPECT_EQ(blk_array_unbranded(padded.data(), g.user_data_size), 0);
}

// A branded record: check value, length, offset, and two zero fields.
TEST_P(UnbrandedArray, BrandedRecordIsNot) {
    Generated g = generate(GetParam().args);
    const novblk rec = {0x12345678U, 0x20000U, 0x3040, 0, 0};
    blk_record_encode(&rec, g.array.data());
    EXPECT_EQ(blk_array_unbranded(g.array.data(), g.user_data_size), 0);
}

INSTANTIATE_TEST_SUITE_P(
    HdrgenSizes, UnbrandedArray,
    ::testing::Values(Case{"default", {}}, Case{"shortest", {"12345678"}},
                      Case{"longest", {"1234567890123456789012345678901234567890"}},
                      Case{"user_area", {"my signature", "/us=64", "/c=crc32"}},
                      Case{"header_above_user_area", {"a signature of some length", "/us=2"}},
                      Case{"blanks_cut_above_user_area", {"         abcdefgh          ", "/us=1"}},
                      Case{"largest_user_area", {"my signature", "/us=31000"}}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace
