/*
 * Tests the library's three block check functions, crc32, chksum8 and chksum32, against fixed
 * known values, the reference forms and zlib's CRC where zlib is present. The call helper picks a
 * function through library_fn and passes it a byte buffer. The edge rules are pinned down: a count
 * of zero or less returns the running value unchanged, and only the low 32 bits of that value
 * count. chkblk is shown to dispatch through the global blkfunc pointer, which that test saves and
 * restores.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "morvex.h"
#include "reference_checks.h"
#include "temp_dir.h"
#include "zlib_crc.h"

using namespace morvex_test;

namespace {

// Casts away const only to fit the functions' char* parameter. count is passed as given, so it may
// be below b.size() or negative.
unsigned long call(Fn fn, const Bytes &b, int count, unsigned long value) {
    char *p = reinterpret_cast<char *>(const_cast<unsigned char *>(b.data()));
    return library_fn(fn)(p, count, value);
}

struct Example {
    Fn fn;
    Bytes data;
    unsigned long start;
    unsigned long expected;
};

// Worked values: chksum8 over "abc" is 97+98+99 = 294, and a lone 0xFF gives 0xFFFFFFFF, so bytes
// add as signed. chksum32 over {1,0,0,0,0xFF} adds the word 1 and the byte -1 to get 0.
// {FF,FF,FF,FF} from start 1 wraps to 0. Every empty buffer returns the start value.
TEST(BlockFunctions, KnownValues) {
    const Bytes abc = {'a', 'b', 'c'};
    const Example examples[] = {
        {Fn::crc32, abc, 0xFFFFFFFFUL, 0xCADBBE3DUL},
        {Fn::chksum8, abc, 0, 294},
        {Fn::chksum8, {0xFF}, 0, 0xFFFFFFFFUL},
        {Fn::chksum32, {0x01, 0x00, 0x00, 0x00, 0xFF}, 0, 0},
        {Fn::chksum32, {0xFF, 0xFF, 0xFF, 0xFF}, 1, 0},
        // Seven bytes: one word and three signed bytes.
        {Fn::chksum32, {1, 0, 0, 0, 0x80, 0x01, 0xFF}, 0, 1U - 128U + 1U - 1U},
        // Three bytes: no word, three signed bytes.
        {Fn::chksum32, {0x80, 0x7F, 0xFE}, 0, static_cast<uint32_t>(-128 + 127 - 2)},
        {Fn::crc32, {}, 0x12345678UL, 0x12345678UL},
        {Fn::chksum8, {}, 0x12345678UL, 0x12345678UL},
        {Fn::chksum32, {}, 0x12345678UL, 0x12345678UL},
    };
    for (const auto &e : examples) {
        EXPECT_EQ(call(e.fn, e.data, static_cast<int>(e.data.size()), e.start), e.expected)
            << fn_name(e.fn) << " over " << e.data.size() << " bytes";
    }
}

TEST(BlockFunctions, ZeroAndNegativeCountsReadNothing) {
    const Bytes data = {1, 2, 3, 4, 5};
    for (Fn fn : kAllFns) {
        // Negative counts, down to -32768, must act like zero: nothing is read and the start value
        // comes back.
        for (int count : {0, -1, -4, -32768}) {
            EXPECT_EQ(call(fn, data, count, 0xABCDEF01UL), 0xABCDEF01UL)
                << fn_name(fn) << " count " << count;
        }
    }
}

TEST(BlockFunctions, OnlyTheLow32BitsOfTheRunningValueCount) {
    if (sizeof(unsigned long) <= 4) {
        GTEST_SKIP() << "unsigned long is 32 bits here";
    }
    const Bytes data = random_bytes(37, 7);
    // 0xDEAD sits in bits 32 to 47. The result must equal the call without those bits and must fit
    // in 32 bits.
    const unsigned long high = static_cast<unsigned long>(0xDEADULL << 32);
    for (Fn fn : kAllFns) {
        const unsigned long plain = call(fn, data, 37, 0x01020304UL);
        EXPECT_EQ(call(fn, data, 37, high | 0x01020304UL), plain) << fn_name(fn);
        EXPECT_LE(plain, 0xFFFFFFFFUL);
    }
}

TEST(BlockFunctions, Crc32IsTheComplementOfTheStandardCrc) {
    // A probe call over no bytes. An empty result means zlib is absent on this host, so the test
    // is skipped.
    if (!standard_crc32(nullptr, 0)) {
        GTEST_SKIP() << "no zlib for this host";
    }
    // Starting from 0xFFFFFFFF, crc32 must equal the bitwise complement of zlib's CRC. The sizes
    // straddle multiples of 512.
    for (size_t n : {1U, 2U, 3U, 7U, 64U, 511U, 512U, 514U, 4099U}) {
        const Bytes data = random_bytes(n, static_cast<uint32_t>(n));
        const uint32_t standard = *standard_crc32(data.data(), data.size());
        EXPECT_EQ(call(Fn::crc32, data, static_cast<int>(n), 0xFFFFFFFFUL),
                  static_cast<unsigned long>(~standard))
            << n << " bytes";
    }
}

TEST(BlockFunctions, EqualTheReferenceFormsOverRandomBuffers) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // n runs over 0 to 1099; for example, seed 30 gives 1110 % 1100 = 10. The 16 spare bytes
        // let the slice start at any offset from 0 to 15.
        const size_t n = (seed * 37U) % 1100U;
        const Bytes data = random_bytes(n + 16, seed);
        const size_t shift = seed % 16;  // every alignment
        const Bytes slice(data.begin() + static_cast<long>(shift),
                          data.begin() + static_cast<long>(shift + n));
        // Unsigned multiplication wraps modulo 2^32, so every seed yields a full 32-bit start
        // value.
        const uint32_t start = seed * 0x9E3779B9U;
        for (Fn fn : kAllFns) {
            ASSERT_EQ(call(fn, slice, static_cast<int>(n), start),
                      ref_block(fn, slice.data(), n, start))
                << fn_name(fn) << " length " << n;
        }
    }
}

// Entry i must equal the reference CRC of the single byte i from start 0, for all 256 entries.
TEST(BlockFunctions, TableHoldsTheReflectedPolynomial) {
    EXPECT_EQ(crc32tab[0], 0U);
    EXPECT_EQ(crc32tab[1], 0x77073096U);
    EXPECT_EQ(crc32tab[255], 0x2D02EF8DU);
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned char byte = static_cast<unsigned char>(i);
        ASSERT_EQ(crc32tab[i], ref_crc32(&byte, 1, 0)) << i;
    }
}

// chkblk's result must follow blkfunc each time it is reassigned. blkfunc is saved first and
// restored at the end, so later tests see the original pointer.
TEST(Chkblk, CallsWhateverBlkfuncPointsTo) {
    Bytes data = random_bytes(100, 3);
    char *p = reinterpret_cast<char *>(data.data());
    auto *saved = blkfunc;
    blkfunc = chksum8;
    EXPECT_EQ(chkblk(p, 100, 5), chksum8(p, 100, 5));
    blkfunc = chksum32;
    EXPECT_EQ(chkblk(p, 100, 5), chksum32(p, 100, 5));
    blkfunc = crc32;
    EXPECT_EQ(chkblk(p, 100, 5), crc32(p, 100, 5));
    blkfunc = saved;
}

}  // namespace
