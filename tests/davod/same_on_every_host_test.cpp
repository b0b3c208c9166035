// Synthetic targets branded by the built davod must come out byte for byte as
// they do on x86-64 Linux, where the expected values below were taken: the
// stored check value and a digest of the whole branded file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "davod_fixture.h"
#include "morvex.h"
#include "temp_dir.h"

using namespace davod_test;

namespace {

// 64-bit FNV-1a, independent of the library's own functions.
uint64_t digest(const Bytes &bytes) {
    // The standard 64-bit FNV offset basis. An empty file digests to this value unchanged.
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char b : bytes) {
        // The xor comes before the multiply by the FNV prime, which makes this FNV-1a and not
        // FNV-1. The expected digests depend on that order.
        h = (h ^ b) * 1099511628211ULL;
    }
    return h;
}

// One branding. sig, arsize and flag build the array, size, offset and seed build the target,
// switches go to davod, and value and file_digest are the expected results.
struct Case {
    const char *what;
    std::string sig;
    uint16_t arsize;
    uint8_t flag;
    size_t size;
    uint32_t offset;
    uint32_t seed;
    std::vector<std::string> switches;
    uint32_t value;
    uint64_t file_digest;
};

// Exactly 40 characters long.
const std::string kSig40 = "forty_characters_of_signature_0123456789";

// The case without switches relies on davod's default function, which its label names as chksum32.
const Case kCases[] = {
    {"default array, crc32",
     kDefaultSig,
     18,
     0,
     4000,
     1000,
     1,
     {"/c=crc32"},
     0xF037656AU,
     0xF520AB5698A5BAD2ULL},
    {"default array, chksum8",
     kDefaultSig,
     18,
     0,
     9000,
     4001,
     2,
     {"/c=chksum8"},
     0xFFFFD42EU,
     0x5E7B810F2B0DCAB7ULL},
    {"default array, chksum32, far offset",
     kDefaultSig,
     18,
     0,
     200003,
     70001,
     3,
     {},
     0xF1B1B329U,
     0x9EAAD7BEA3E9A3DFULL},
    {"user string",
     "Brown Fox",
     56,
     1,
     12000,
     5003,
     4,
     {"/s=Brown Fox", "/c=crc32", "/us=licensed to ACME"},
     0xB3AAEA9CU,
     0x5BC4BED58A3F09B8ULL},
    {"user file",
     "twenty_char_signatu",
     80,
     1,
     30000,
     20000,
     5,
     {"/s=twenty_char_signatu", "/c=chksum32", "/uf=user.txt"},
     0x58C1A7BFU,
     0x8A1C6FC4D5D8FFC4ULL},
    {"40-character signature",
     kSig40,
     45,
     0,
     7000,
     3333,
     6,
     {"/s=" + kSig40, "/c=chksum8"},
     0xFFFFF93BU,
     0xC7A5591E8DB2D0B6ULL},
};

TEST(SameOnEveryHost, TargetsBrandedByDavodMatchTheirX8664Twins) {
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        morvex_test::TempDir dir;
        morvex_test::write_file(
            dir.file("prog"),
            make_target(c.size, c.offset, make_array(c.sig, c.arsize, c.flag), c.sig[0], c.seed));
        const std::string user = "user file: the same bytes everywhere\n";
        // user.txt is written in every case, but only the "user file" case reads it, through /uf=.
        morvex_test::write_file(dir.file("user.txt"), Bytes(user.begin(), user.end()));
        std::vector<std::string> args{"prog"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        const auto r = run_davod(args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const Bytes branded = morvex_test::read_file(dir.file("prog"));
        struct novblk rec;
        // The record is decoded from the offset where the array was placed.
        blk_record_decode(branded.data() + c.offset, &rec);
        // Mismatches are printed in hex, in the same form as the expected values above.
        EXPECT_EQ(rec.crc, c.value) << std::hex << "0x" << rec.crc;
        EXPECT_EQ(digest(branded), c.file_digest) << std::hex << "0x" << digest(branded);
    }
}

}  // namespace
