/*
 * Builds synthetic targets for the brander and runs the built davod: make_array lays out a
 * signature array, filler gives seeded random bytes free of one character, and make_target copies
 * the array into that filler at an offset, with default_target chaining all three for the default
 * signature. normalise_seconds pins the elapsed time in the closing line so whole outputs can be
 * compared exactly.
 */
#include "davod_fixture.h"

#include <regex>
#include <stdexcept>

namespace davod_test {

Bytes make_array(const std::string &sig, uint16_t size, uint8_t flag) {
    // Never shorter than the header: the 13-character default signature with size 18 gives 18
    // bytes, with the zero at 13, size bytes 0 and 18 at 14 and 15, the flag at 16 and version 20
    // at 17.
    Bytes array(std::max<size_t>(size, sig.size() + 5), 0);
    std::copy(sig.begin(), sig.end(), array.begin());
    array[sig.size() + 1] = static_cast<unsigned char>(size / 256);
    array[sig.size() + 2] = static_cast<unsigned char>(size % 256);
    array[sig.size() + 3] = flag;
    array[sig.size() + 4] = 20;
    return array;
}

Bytes filler(size_t size, char avoid, uint32_t seed) {
    Bytes bytes = morvex_test::random_bytes(size, seed);
    for (auto &b : bytes) {
        if (b == static_cast<unsigned char>(avoid)) {
            // Flipping the top bit always yields a byte other than avoid.
            b ^= 0x80;
        }
    }
    return bytes;
}

Bytes make_target(size_t size, uint32_t offset, const Bytes &array, char avoid, uint32_t seed) {
    if (offset + array.size() > size) {
        throw std::runtime_error("array does not fit the file");
    }
    Bytes bytes = filler(size, avoid, seed);
    std::copy(array.begin(), array.end(), bytes.begin() + offset);
    return bytes;
}

Bytes default_target(size_t size, uint32_t offset) {
    return make_target(size, offset, make_array(kDefaultSig, 18));
}

morvex_test::RunResult run_davod(const std::vector<std::string> &args, const std::string &cwd) {
    std::vector<std::string> argv{DAVOD_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return morvex_test::run_program(argv, cwd);
}

std::string normalise_seconds(const std::string &out) {
    // The closing line always follows another line.
    const std::regex seconds(R"(\n\d+ seconds to brand )");
    return std::regex_replace(out, seconds, "\n1 seconds to brand ");
}

}  // namespace davod_test
