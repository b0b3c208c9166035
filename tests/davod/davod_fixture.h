// Synthetic targets for the brander: filler bytes with a signature array,
// made as the header generator makes it, at a chosen offset; and running
// the built davod the way a user does.
#ifndef MORVEX_TESTS_DAVOD_FIXTURE_H
#define MORVEX_TESTS_DAVOD_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace davod_test {

using morvex_test::Bytes;

inline const std::string kDefaultSig = "chk_signature";
inline const std::string kBanner = "\nDavod ver 2.0 - C program checkcode brander.\n";

// The array as generated: signature, 0, size (high byte first), the
// user-data flag, the version byte 20, zeros up to size.
Bytes make_array(const std::string &sig, uint16_t size, uint8_t flag = 0);

// size filler bytes, none equal to avoid (the signature's first character,
// so that the filler holds no match and no partial match), deterministic
// from seed.
Bytes filler(size_t size, char avoid, uint32_t seed);

// A file of size bytes with array at offset.
Bytes make_target(size_t size, uint32_t offset, const Bytes &array, char avoid = 'c',
                  uint32_t seed = 1);

// The default 18-byte array at offset in a file of size bytes.
Bytes default_target(size_t size = 4000, uint32_t offset = 1000);

// Runs the built davod with args in folder cwd.
morvex_test::RunResult run_davod(const std::vector<std::string> &args, const std::string &cwd);

// The output with the elapsed seconds of the closing line replaced by 1.
std::string normalise_seconds(const std::string &out);

}  // namespace davod_test

#endif
