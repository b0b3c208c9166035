// The file check against the fastest known ways of reading the same file.
//
// Makes its files (256 MiB each unless --size says otherwise) and settles
// each one before anything is timed: written, fsync'd (its dirty pages
// written back), dropped from the page cache and read once, so that the page
// cache holds it as it holds any file that was read from disk, not as the
// writer left it.  A file just written reads markedly slower, and maps more
// slowly, than the same file settled.  Then times, in rounds that interleave
// every variant (the order rotated each round):
//   - on each file, the baselines: the stdio loop (fopen, setvbuf(8000),
//     fread of 512-byte blocks to the end), the file mapped and populated
//     (MAP_POPULATE) with crc32 over it in 1 MiB calls, and read() in 1 MiB
//     pieces with crc32 over each; the memory limit of a round is the faster
//     of the last two on the same file in that round;
//   - calc_crc_file with stream buffer 8000 and each block check function
//     (with --paths, also with each slower code path forced), and with a
//     block function that does nothing, for the file check's own cost;
//   - a protected program of the file's size checking itself: a copy of this
//     program, padded to the size and branded for crc32, started with
//     --self-check (it calls morvex() on its own file and exits), start to
//     exit; with its peak resident memory against the same program started
//     with --empty (which exits at once), also timed, and the first less the
//     second, the check's own cost; and the morvex() call alone, as the
//     program times it around the call and reports it on its output;
//   - with --davod PATH, the brander branding a copy of the file end to end
//     (signature search, computing pass, verifying pass), with each function;
//     skipped, with a note, when there is no program at PATH.
// Prints for each variant its time in ms and, per round, its ratios to the
// stdio loop and to the memory limit of its own file: the median and
// min..max over the rounds of each.  Also the load average before and after.
//
// With --keep the files stay in their folder, for a look with other tools.
//
//   file_check_bench [--size MIB] [--rounds N] [--dir DIR] [--paths] [--davod PATH] [--keep]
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
    bool keep = false;
    std::string davod;
};

// The files measured: each has its own baselines.
enum FileId { kDataFile, kProgramFile, kDavodFile, kFiles };

struct Variant {
    std::string name;
    FileId file;
    std::function<bool()> run;  // false on failure
    std::vector<double> seconds;
    std::vector<double> cpu_seconds;
};

void add_variant(std::vector<Variant> &variants, std::string name, FileId file,
                 std::function<bool()> run) {
    Variant v;
    v.name = std::move(name);
    v.file = file;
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

// The file mapped and populated, crc32 over it in 1 MiB calls.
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

// The file read() in 1 MiB pieces into one buffer, crc32 over each.
bool read_crc32(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    constexpr size_t kPiece = size_t{1} << 20;
    char *buffer = static_cast<char *>(malloc(kPiece));
    unsigned long value = 0xFFFFFFFFUL;
    ssize_t n = 0;
    size_t total = 0;
    while (buffer != nullptr && (n = read(fd, buffer, kPiece)) > 0) {
        value = crc32(buffer, static_cast<int>(n), value);
        total += static_cast<size_t>(n);
    }
    close(fd);
    free(buffer);
    return n == 0 && total > 0 && value != 0;
}

// Settles path: its dirty pages written back, the file dropped from the page
// cache and read once, so that every variant finds it as a file read from
// disk, whoever wrote it and however recently.
bool settle(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    return synced && read_only(path);
}

// Starts program with one argument; returns its exit code (-1 on a signal)
// and its peak resident memory in KiB.  Where output is given, it receives
// what the program writes on its standard output (at most 255 bytes).
int run_child(const std::string &program, const char *arg, long *max_rss_kib,
              std::string *output = nullptr) {
    int pipe_fds[2] = {-1, -1};
    if (output != nullptr && pipe(pipe_fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (output != nullptr) {
            dup2(pipe_fds[1], STDOUT_FILENO);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        execl(program.c_str(), program.c_str(), arg, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (output != nullptr) {
        close(pipe_fds[1]);
        char text[256];
        ssize_t n = 0;
        size_t got = 0;
        while (got < sizeof text - 1 &&
               (n = read(pipe_fds[0], text + got, sizeof text - 1 - got)) > 0) {
            got += static_cast<size_t>(n);
        }
        close(pipe_fds[0]);
        output->assign(text, got);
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
    const auto sec = [](const struct timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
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
        } else if (a == "--keep") {
            s.keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--size MIB] [--rounds N] [--dir DIR] [--paths] "
                         "[--davod PATH] [--keep]\n",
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
        // The call alone, timed here: the bench reads it from the output.
        blkfunc = crc32;
        const char *self = blk_self_path(argv[0]);
        const double t0 = now();
        const int status = morvex(self, kStreamBuffer);
        std::printf("%.9f\n", now() - t0);
        return status == 0 ? 0 : 1;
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
    // The baselines of each file, first and in this order (see baseline()).
    const std::string files[kFiles] = {path, have_program ? program : std::string(),
                                       settings.davod.empty() ? std::string() : davod_path};
    for (int f = 0; f < kFiles; ++f) {
        const std::string &file = files[f];
        if (file.empty()) {
            continue;
        }
        const auto id = static_cast<FileId>(f);
        add_variant(variants, "stdio loop, 512-byte freads", id,
                    [&file] { return read_only(file); });
        add_variant(variants, "mapped, populated, crc32", id,
                    [&file] { return mapped_crc32(file); });
        add_variant(variants, "read() 1 MiB pieces, crc32", id,
                    [&file] { return read_crc32(file); });
    }
    long check_rss = 0;
    long empty_rss = 0;
    std::vector<double> call_seconds;  // the morvex() call, per round
    if (have_program) {
        add_variant(variants, "protected program checks itself", kProgramFile, [&] {
            std::string output;
            if (run_child(program, "--self-check", &check_rss, &output) != 0) {
                return false;
            }
            call_seconds.push_back(std::strtod(output.c_str(), nullptr));
            return true;
        });
        add_variant(variants, "the same program, no check", kProgramFile,
                    [&] { return run_child(program, "--empty", &empty_rss) == 0; });
    }
    add_variant(variants, "calc_crc_file no-op function", kDataFile,
                [&path] { return file_check(path, no_check); });
    for (const auto &f : morvex_bench::kBlockFunctions) {
        const blk_check_fn fn = f.public_fn;
        add_variant(variants, std::string("calc_crc_file ") + f.name, kDataFile,
                    [&path, fn] { return file_check(path, fn); });
        if (settings.paths) {
            auto paths = morvex_bench::paths_of(f);
            paths.pop_back();  // the best path is the one above
            for (const auto &p : paths) {
                const blk_check_fn forced = p.fn;
                add_variant(variants, std::string("calc_crc_file ") + f.name + " [" + p.name + "]",
                            kDataFile, [&path, forced] { return file_check(path, forced); });
            }
        }
    }
    if (!settings.davod.empty()) {
        for (const auto &f : morvex_bench::kBlockFunctions) {
            const char *name = f.name;
            add_variant(variants, std::string("davod /c=") + name, kDavodFile, [&, name] {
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

    for (const auto &file : files) {
        if (!file.empty() && !settle(file)) {
            std::fprintf(stderr, "cannot settle %s\n", file.c_str());
            return 1;
        }
    }
    double load_before[3] = {0, 0, 0};
    double load_after[3] = {0, 0, 0};
    (void)getloadavg(load_before, 3);
    for (int round = 0; round < settings.rounds; ++round) {
        // Rotate the order each round so that no variant always follows the same one.
        for (size_t k = 0; k < variants.size(); ++k) {
            Variant &v = variants[(k + static_cast<size_t>(round)) % variants.size()];
            const double c0 = cpu_time();
            const double t0 = now();
            if (!v.run()) {
                std::fprintf(stderr, "%s failed\n", v.name.c_str());
                return 1;
            }
            v.seconds.push_back(now() - t0);
            v.cpu_seconds.push_back(cpu_time() - c0);
        }
    }
    (void)getloadavg(load_after, 3);

    // Per file and round: the stdio loop, the memory limit (the faster of the
    // mapping and the reads) and their processor times.
    std::vector<double> loop[kFiles];
    std::vector<double> limit[kFiles];
    std::vector<double> limit_cpu[kFiles];
    size_t base = 0;
    for (int f = 0; f < kFiles; ++f) {
        if (files[f].empty()) {
            continue;
        }
        for (int r = 0; r < settings.rounds; ++r) {
            const Variant &mapped = variants[base + 1];
            const Variant &reads = variants[base + 2];
            const bool map_wins = mapped.seconds[r] <= reads.seconds[r];
            loop[f].push_back(variants[base].seconds[r]);
            limit[f].push_back(map_wins ? mapped.seconds[r] : reads.seconds[r]);
            limit_cpu[f].push_back(map_wins ? mapped.cpu_seconds[r] : reads.cpu_seconds[r]);
        }
        base += 3;
    }

    std::printf(
        "%ld MiB files, %d rounds, stream buffer %u; load average %.2f %.2f %.2f before, "
        "%.2f %.2f %.2f after\n",
        settings.size_mib, settings.rounds, kStreamBuffer, load_before[0], load_before[1],
        load_before[2], load_after[0], load_after[1], load_after[2]);
    std::printf(
        "Each file settled first: written, fsync'd, dropped from the page cache, read once.\n"
        "Memory limit: per round the faster of \"mapped\" and \"read()\" on the same file.\n"
        "Times in ms and ratios to the same round's baselines of the same file:\n"
        "median (min..max) over the rounds.\n");
    const auto range = [](const std::vector<double> &r, double scale, const char *format) {
        char text[80];
        std::snprintf(text, sizeof text, format, median(r) * scale,
                      *std::min_element(r.begin(), r.end()) * scale,
                      *std::max_element(r.begin(), r.end()) * scale);
        return std::string(text);
    };
    const char *kTimes = "%.1f (%.1f..%.1f)";
    const char *kRatios = "%.3f (%.3f..%.3f)";
    const char *kFileNames[kFiles] = {"a file of random bytes", "the protected program's file",
                                      "the brander's target"};
    for (int f = 0; f < kFiles; ++f) {
        if (files[f].empty()) {
            continue;
        }
        std::printf("\n%s\n%-34s %-22s %-22s %-22s %s\n", kFileNames[f], "", "ms", "/ stdio loop",
                    "/ memory limit", "processor time / limit");
        for (const auto &v : variants) {
            if (v.file != f) {
                continue;
            }
            std::vector<double> to_loop;
            std::vector<double> to_limit;
            std::vector<double> cpu_to_limit;
            for (int r = 0; r < settings.rounds; ++r) {
                to_loop.push_back(v.seconds[r] / loop[f][r]);
                to_limit.push_back(v.seconds[r] / limit[f][r]);
                cpu_to_limit.push_back(v.cpu_seconds[r] / limit_cpu[f][r]);
            }
            std::printf("%-34s %-22s %-22s %-22s %s\n", v.name.c_str(),
                        range(v.seconds, 1e3, kTimes).c_str(), range(to_loop, 1, kRatios).c_str(),
                        range(to_limit, 1, kRatios).c_str(),
                        range(cpu_to_limit, 1, kRatios).c_str());
        }
        std::printf("%-34s %s\n", "memory limit", range(limit[f], 1e3, kTimes).c_str());
        if (f == kProgramFile) {
            // The self-check less the same round's start and exit without a
            // check: the check's own cost, beside the whole run's above.
            const auto named = [&variants](const char *name) -> const Variant & {
                return *std::find_if(variants.begin(), variants.end(),
                                     [name](const Variant &v) { return v.name == name; });
            };
            const Variant &check = named("protected program checks itself");
            const Variant &start = named("the same program, no check");
            std::vector<double> ms;
            std::vector<double> to_limit;
            std::vector<double> cpu_to_limit;
            for (int r = 0; r < settings.rounds; ++r) {
                ms.push_back(check.seconds[r] - start.seconds[r]);
                to_limit.push_back(ms.back() / limit[f][r]);
                cpu_to_limit.push_back((check.cpu_seconds[r] - start.cpu_seconds[r]) /
                                       limit_cpu[f][r]);
            }
            std::printf("%-34s %-22s %-22s %-22s %s\n", "the check less the start",
                        range(ms, 1e3, kTimes).c_str(), "", range(to_limit, 1, kRatios).c_str(),
                        range(cpu_to_limit, 1, kRatios).c_str());
            // The call as the program timed it: no start, exit or scheduler
            // between the process's start and its first instruction.
            std::vector<double> call_to_limit;
            for (int r = 0; r < settings.rounds; ++r) {
                call_to_limit.push_back(call_seconds[r] / limit[f][r]);
            }
            std::printf("%-34s %-22s %-22s %-22s\n", "morvex() as the program times it",
                        range(call_seconds, 1e3, kTimes).c_str(), "",
                        range(call_to_limit, 1, kRatios).c_str());
        }
    }
    if (have_program) {
        std::printf(
            "\npeak resident memory of the self-check: %ld KiB above the same program "
            "exiting at once (%ld KiB)\n",
            check_rss - empty_rss, empty_rss);
    }
    if (settings.keep) {
        std::printf("files kept in %s\n", dir.c_str());
        return 0;
    }
    unlink(path.c_str());
    unlink(program.c_str());
    unlink(davod_path.c_str());
    rmdir(dir.c_str());
    return 0;
}
