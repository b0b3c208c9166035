// Throughput of each block check function on each of its code paths, and of
// the one-byte-at-a-time forms they replace, at the file check's block size
// (512 bytes) and around it.
//
//   build/bench/block_functions_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "morvex.h"

namespace {

using morvex_bench::kBlockFunctions;

// Table-driven CRC, one lookup and shift per byte, low byte first; the value goes in and comes out
// with no inversion, so consecutive calls chain.
unsigned long crc32_bytewise(char *buf, int count, unsigned long value) {
    uint32_t crc = static_cast<uint32_t>(value);
    for (int k = 0; k < count; ++k) {
        crc = (crc >> 8) ^ crc32tab[(static_cast<unsigned char>(buf[k]) ^ crc) & 0xFFU];
    }
    return crc;
}

// Each byte is sign-extended before it is added: byte 0x80 adds 0xFFFFFF80, that is subtracts 128,
// and the sum wraps modulo 2^32.
unsigned long chksum8_bytewise(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    for (int k = 0; k < count; ++k) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(buf[k])));
    }
    return sum;
}

unsigned long chksum32_wordwise(char *buf, int count, unsigned long value) {
    uint32_t sum = static_cast<uint32_t>(value);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(buf);
    int k = 0;
    // Adds whole four-byte words read little-endian; for count 10 that is bytes 0..7 as two words,
    // and the last 2 bytes go to the byte loop below, sign-extended.
    for (; k + 4 <= count; k += 4) {
        sum += static_cast<uint32_t>(p[k]) | static_cast<uint32_t>(p[k + 1]) << 8 |
               static_cast<uint32_t>(p[k + 2]) << 16 | static_cast<uint32_t>(p[k + 3]) << 24;
    }
    return chksum8_bytewise(buf + k, count - k, sum);
}

std::vector<char> &data() {
    // Built once, on first use, from a fixed-seed xorshift, so every benchmark reads the same 1
    // MiB.
    static std::vector<char> bytes = [] {
        std::vector<char> b(1 << 20);
        uint32_t x = 2463534242U;
        for (char &c : b) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        return b;
    }();
    return bytes;
}

// Runs f over consecutive blocks of the data, carrying the value, as the file
// check does.
void run_blocks(benchmark::State &state, blk_check_fn f) {
    const int size = static_cast<int>(state.range(0));
    std::vector<char> &bytes = data();
    // Counts only the blocks that fit whole in the 1 MiB: 2048 at size 512, 16 at 65536; i wraps
    // back to the first block after the last.
    const size_t blocks = bytes.size() / static_cast<size_t>(size);
    size_t i = 0;
    // Never reset between iterations, so each call continues from the previous one's result.
    unsigned long value = 0xFFFFFFFFUL;
    for (auto _ : state) {
        value = f(bytes.data() + i * static_cast<size_t>(size), size, value);
        benchmark::DoNotOptimize(value);
        if (++i == blocks) {
            i = 0;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void add(const std::string &name, blk_check_fn f) {
    benchmark::RegisterBenchmark(name.c_str(), run_blocks, f)
        ->Arg(16)
        ->Arg(64)
        ->Arg(512)
        ->Arg(4096)
        ->Arg(65536);
}

}  // namespace

int main(int argc, char **argv) {
    add("crc32/bytewise", crc32_bytewise);
    add("chksum32/wordwise", chksum32_wordwise);
    add("chksum8/bytewise", chksum8_bytewise);
    // One row for each distinct path that paths_of finds on this machine.
    for (const auto &f : kBlockFunctions) {
        for (const auto &path : morvex_bench::paths_of(f)) {
            add(std::string(f.name) + "/" + path.name, path.fn);
        }
        // The public entry: dispatch pointer and all.
        add(std::string(f.name) + "/dispatched", f.public_fn);
    }
    benchmark::Initialize(&argc, argv);
    // Any arguments left after Initialize are not the library's; main then exits with 1 before
    // running.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
