// The file check against a plain read of the same file.
//
// Makes a file of random bytes (256 MiB unless --size says otherwise) with a
// check record, reads it once to bring it into the page cache, then times, in
// rounds that interleave them:
//   - the read-only loop: fopen, setvbuf(8000), fread of 512-byte blocks to
//     the end;
//   - calc_crc_file with stream buffer 8000 and each block check function
//     (with --paths, also with each slower code path forced), and with a
//     block function that does nothing, for the file check's own cost;
//   - the memory limit: the whole file mapped (mmap with MAP_POPULATE) and
//     crc32 over it in 1 MiB calls, then unmapped;
//   - a protected program of the same size checking itself: a copy of this
//     program, padded to the size and branded for crc32, started with
//     --self-check (it calls morvex() on its own file and exits), start to
//     exit; with its peak resident memory against the same program started
//     with --empty (which exits at once), also timed;
//   - with --davod PATH, the brander branding a copy of the file end to end
//     (signature search, computing pass, verifying pass), with each function;
//     skipped, with a note, when there is no program at PATH.
// Prints each variant's median time and its time relative to the read-only
// loop of the same round: median, and min..max over the rounds; and the
// self-check's time relative to the memory limit of the same round.
//
//   file_check_bench [--size MIB] [--rounds N] [--dir DIR] [--paths] [--davod PATH]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_paths.h"
#include "morvex.h"

extern "C" {
int blk_user_data_size = 0;
// Found by its text in the copy that checks itself, where the record goes.
unsigned char sig_array[32] = "file_check_bench self-check arr";
unsigned long (*blkfunc)(char *, int, unsigned long) = chksum32;
}

namespace {

constexpr uint16_t kStreamBuffer = 8000;
constexpr int32_t kRecordOffset = 4096;
const char kSignature[] = "file_check_bench_signature";

struct Settings {
    long size_mib = 256;
    int rounds = 7;
    std::string dir;
    bool paths = false;
    std::string davod;
};

struct Variant {
    std::string name;
    std::function<bool()> run;  // false on failure
    std::vector<double> seconds;
    std::vector<double> ratios;
    std::vector<double> cpu_ratios;
};

void add_variant(std::vector<Variant> &variants, std::string name, std::function<bool()> run) {
    Variant v;
    v.name = std::move(name);
    v.run = std::move(run);
    variants.push_back(std::move(v));
}

double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

bool write_random_file(const std::string &path, long size, int32_t record_offset,
                       const unsigned char *array, size_t array_size, int32_t array_offset) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    std::vector<unsigned char> chunk(1 << 20);
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (long done = 0; done < size;) {
        const size_t n = static_cast<size_t>(std::min<long>(size - done, 1 << 20));
        for (size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            chunk[i] = static_cast<unsigned char>(x >> 32);
        }
        if (fwrite(chunk.data(), 1, n, f) != n) {
            fclose(f);
            return false;
        }
        done += static_cast<long>(n);
    }
    bool ok = true;
    if (record_offset > 0) {
        struct novblk rec = {0, static_cast<uint32_t>(size - 1), record_offset, 0, 0};
        unsigned char bytes[BLK_RECORD_SIZE];
        blk_record_encode(&rec, bytes);
        ok = fseek(f, record_offset, SEEK_SET) == 0 && fwrite(bytes, 1, sizeof bytes, f) == 16;
    }
    if (array != nullptr) {
        ok = ok && fseek(f, array_offset, SEEK_SET) == 0 &&
             fwrite(array, 1, array_size, f) == array_size;
    }
    return fclose(f) == 0 && ok;
}

// The loop the file check's reading costs, and nothing else.
bool read_only(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char *cache = static_cast<char *>(malloc(kStreamBuffer));
    unsigned char *block = static_cast<unsigned char *>(calloc(516, 1));
    bool ok = cache != nullptr && block != nullptr && setvbuf(f, cache, _IOFBF, kStreamBuffer) == 0;
    size_t total = 0;
    size_t n = 0;
    while (ok && (n = fread(block, 1, 512, f)) > 0) {
        total += n;
    }
    fclose(f);
    free(block);
    free(cache);
    return ok && total > 0;
}

// The memory limit: the file mapped and crc32 over it, nothing else.
bool mapped_crc32(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        return false;
    }
    const auto n = static_cast<size_t>(st.st_size);
    void *map = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        return false;
    }
    char *p = static_cast<char *>(map);
    unsigned long value = 0xFFFFFFFFUL;
    for (size_t done = 0; done < n; done += 1 << 20) {
        value = crc32(p + done, static_cast<int>(std::min<size_t>(n - done, 1 << 20)), value);
    }
    munmap(map, n);
    return value != 0;
}

// Starts program with one argument; returns its exit code (-1 on a signal)
// and its peak resident memory in KiB.
int run_child(const std::string &program, const char *arg, long *max_rss_kib) {
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), arg, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) {
        return -1;
    }
    *max_rss_kib = usage.ru_maxrss;
    return WEXITSTATUS(status);
}

// Makes program, size bytes: this program, padded, its array branded for
// crc32 so that it checks clean.  False where that cannot be done.
bool make_protected_copy(const char *self, const std::string &program, long size) {
    FILE *in = fopen(self, "rb");
    if (in == nullptr) {
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    fclose(in);
    const auto found = std::search(bytes.begin(), bytes.end(), sig_array, sig_array + 31);
    if (found == bytes.end() || static_cast<long>(bytes.size()) + 4096 > size) {
        return false;
    }
    const auto offset = static_cast<int32_t>(found - bytes.begin());
    // Padding after the program's own bytes: never loaded, always checked.
    uint64_t x = 0x2545F4914F6CDD1DULL;
    while (static_cast<long>(bytes.size()) < size) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes.push_back(static_cast<unsigned char>(x >> 24));
    }
    struct novblk rec = {0, static_cast<uint32_t>(size - 1), offset, 0, 0};
    blk_record_encode(&rec, bytes.data() + offset);
    FILE *out = fopen(program.c_str(), "wb");
    const bool written = out != nullptr &&
                         fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                         fclose(out) == 0;
    if (!written || chmod(program.c_str(), 0700) != 0) {
        return false;
    }
    blkfunc = crc32;
    unsigned char record[BLK_RECORD_SIZE];
    if (calc_crc_file(program.c_str(), offset, 8000, &rec.crc, record) != -1) {
        return false;
    }
    blk_record_encode(&rec, record);
    const int fd = open(program.c_str(), O_WRONLY);
    const bool branded = fd >= 0 && pwrite(fd, record, 4, offset) == 4;
    if (fd >= 0) {
        close(fd);
    }
    long rss = 0;
    return branded && run_child(program, "--self-check", &rss) == 0;
}

// A block function that reads nothing: what the file check costs without one.
unsigned long no_check(char *, int, unsigned long value) { return value; }

bool file_check(const std::string &path, blk_check_fn fn) {
    blkfunc = fn;
    uint32_t value = 0;
    unsigned char record[BLK_RECORD_SIZE];
    const int status = calc_crc_file(path.c_str(), kRecordOffset, kStreamBuffer, &value, record);
    return status == 0 || status == -1;  // the stored value is 0: -1 is expected
}

// Runs the brander on name in dir, its output discarded; returns its exit code.
int run_davod(const std::string &davod, const std::string &dir, const std::string &name,
              const char *function) {
    const std::string c = std::string("/c=") + function;
    const std::string s = std::string("/s=") + kSignature;
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 1) < 0 || chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        execl(davod.c_str(), davod.c_str(), name.c_str(), c.c_str(), s.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Processor time (user and system) of this process and of its waited-for
// children: less disturbed than wall time by other work on the machine.
double cpu_time() {
    struct rusage self;
    struct rusage children;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto sec = [](const struct timeval &t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return sec(self.ru_utime) + sec(self.ru_stime) + sec(children.ru_utime) +
           sec(children.ru_stime);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int parse(int argc, char **argv, Settings &s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--size" && has_value) {
            s.size_mib = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--rounds" && has_value) {
            s.rounds = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--dir" && has_value) {
            s.dir = argv[++i];
        } else if (a == "--davod" && has_value) {
            s.davod = argv[++i];
        } else if (a == "--paths") {
            s.paths = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--size MIB] [--rounds N] [--dir DIR] [--paths] "
                         "[--davod PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (s.size_mib < 1 || s.size_mib > 2047 || s.rounds < 1) {
        std::fprintf(stderr, "size must be 1 to 2047 MiB and rounds at least 1\n");
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0) {
        blkfunc = crc32;
        return morvex(blk_self_path(argv[0]), kStreamBuffer) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--empty") == 0) {
        return 0;
    }
    Settings settings;
    if (const int rc = parse(argc, argv, settings)) {
        return rc;
    }
    if (!settings.davod.empty()) {
        // The brander runs in the file's folder, so its own path must not be
        // relative to this one.
        char *absolute = realpath(settings.davod.c_str(), nullptr);
        if (absolute == nullptr || access(absolute, X_OK) != 0) {
            std::fprintf(stderr, "no brander at %s: timing the file check only\n",
                         settings.davod.c_str());
            settings.davod.clear();
        } else {
            settings.davod = absolute;
        }
        free(absolute);
    }
    if (settings.dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        settings.dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string dir = settings.dir + "/morvex-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror(dir.c_str());
        return 1;
    }
    const long size = settings.size_mib << 20;
    const std::string path = dir + "/bench.bin";
    const std::string davod_name = "DAVODBEN.BIN";
    const std::string davod_path = dir + "/" + davod_name;

    // A signature array as the header generator writes it, for the brander.
    const size_t sig_len = sizeof kSignature - 1;
    std::vector<unsigned char> array(sig_len + 5, 0);
    std::memcpy(array.data(), kSignature, sig_len);
    array[sig_len + 1] = static_cast<unsigned char>(array.size() / 256);
    array[sig_len + 2] = static_cast<unsigned char>(array.size() % 256);
    array[sig_len + 4] = 20;
    const int32_t array_offset = static_cast<int32_t>(size / 2 + 123);

    std::printf("making %ld MiB in %s ...\n", settings.size_mib, dir.c_str());
    bool ok = write_random_file(path, size, kRecordOffset, nullptr, 0, 0);
    if (ok && !settings.davod.empty()) {
        ok = write_random_file(davod_path, size, 0, array.data(), array.size(), array_offset);
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the test files in %s\n", dir.c_str());
        return 1;
    }

    const std::string program = dir + "/selfcheck.bin";
    const bool have_program = make_protected_copy(blk_self_path(argv[0]), program, size);
    if (!have_program) {
        std::fprintf(stderr, "cannot make a protected copy of this program: no self-check row\n");
    }

    std::vector<Variant> variants;
    add_variant(variants, "read-only", [&] { return read_only(path); });
    add_variant(variants, "memory limit: mapped, crc32", [&path] { return mapped_crc32(path); });
    long check_rss = 0;
    long empty_rss = 0;
    if (have_program) {
        add_variant(variants, "protected program checks itself",
                    [&] { return run_child(program, "--self-check", &check_rss) == 0; });
        add_variant(variants, "the same program, no check",
                    [&] { return run_child(program, "--empty", &empty_rss) == 0; });
    }
    add_variant(variants, "calc_crc_file no-op function",
                [&path] { return file_check(path, no_check); });
    for (const auto &f : morvex_bench::kBlockFunctions) {
        const blk_check_fn fn = f.public_fn;
        add_variant(variants, std::string("calc_crc_file ") + f.name,
                    [&path, fn] { return file_check(path, fn); });
        if (settings.paths) {
            auto paths = morvex_bench::paths_of(f);
            paths.pop_back();  // the best path is the one above
            for (const auto &p : paths) {
                const blk_check_fn forced = p.fn;
                add_variant(variants, std::string("calc_crc_file ") + f.name + " [" + p.name + "]",
                            [&path, forced] { return file_check(path, forced); });
            }
        }
    }
    if (!settings.davod.empty()) {
        for (const auto &f : morvex_bench::kBlockFunctions) {
            const char *name = f.name;
            add_variant(variants, std::string("davod /c=") + name, [&, name] {
                // Put the unbranded array back first (not timed
                // apart: 31 bytes).
                const int fd = open(davod_path.c_str(), O_WRONLY);
                const bool restored =
                    fd >= 0 && pwrite(fd, array.data(), array.size(), array_offset) ==
                                   static_cast<ssize_t>(array.size());
                if (fd >= 0) {
                    close(fd);
                }
                const int rc = run_davod(settings.davod, dir, davod_name, name);
                // 3: the brander's own self-check failed (unbranded build).
                return restored && (rc == 0 || rc == 3);
            });
        }
    }

    read_only(path);  // into the page cache
    if (have_program) {
        read_only(program);
    }
    if (!settings.davod.empty()) {
        read_only(davod_path);
    }
    for (int round = 0; round < settings.rounds; ++round) {
        std::vector<double> times(variants.size());
        std::vector<double> cpu(variants.size());
        // Rotate the order each round so that no variant always follows the same one.
        for (size_t k = 0; k < variants.size(); ++k) {
            const size_t v = (k + static_cast<size_t>(round)) % variants.size();
            const double c0 = cpu_time();
            const double t0 = now();
            if (!variants[v].run()) {
                std::fprintf(stderr, "%s failed\n", variants[v].name.c_str());
                return 1;
            }
            times[v] = now() - t0;
            cpu[v] = cpu_time() - c0;
        }
        for (size_t v = 0; v < variants.size(); ++v) {
            variants[v].seconds.push_back(times[v]);
            variants[v].ratios.push_back(times[v] / times[0]);
            variants[v].cpu_ratios.push_back(cpu[v] / cpu[0]);
        }
    }

    std::printf("%ld MiB file, %d rounds, stream buffer %u, 512-byte reads\n", settings.size_mib,
                settings.rounds, kStreamBuffer);
    std::printf("Ratios are to the read-only loop of the same round: median (min..max).\n");
    std::printf("%-38s %9s %6s  %-22s %s\n", "", "median ms", "GB/s", "wall-time ratio",
                "processor-time ratio");
    const auto range = [](const std::vector<double> &r) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f (%.3f..%.3f)", median(r),
                      *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()));
        return std::string(text);
    };
    for (const auto &v : variants) {
        const double t = median(v.seconds);
        std::printf("%-38s %9.1f %6.2f  %-22s %s\n", v.name.c_str(), t * 1e3,
                    static_cast<double>(size) / t / 1e9, range(v.ratios).c_str(),
                    range(v.cpu_ratios).c_str());
    }
    if (have_program) {
        // Index 1 is the memory limit, 2 the self-check (added in that order).
        std::vector<double> wall;
        std::vector<double> cpu;
        for (size_t r = 0; r < variants[2].ratios.size(); ++r) {
            wall.push_back(variants[2].ratios[r] / variants[1].ratios[r]);
            cpu.push_back(variants[2].cpu_ratios[r] / variants[1].cpu_ratios[r]);
        }
        std::printf("%-38s %9s %6s  %-22s %s\n", "self-check / memory limit", "", "",
                    range(wall).c_str(), range(cpu).c_str());
        std::printf(
            "peak resident memory of the self-check: %ld KiB above the same program "
            "exiting at once (%ld KiB)\n",
            check_rss - empty_rss, empty_rss);
    }
    unlink(path.c_str());
    unlink(program.c_str());
    unlink(davod_path.c_str());
    rmdir(dir.c_str());
    return 0;
}
