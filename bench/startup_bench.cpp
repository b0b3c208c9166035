// What the start-up guard adds to a small program's start.
//
// Starts two builds of the same empty program, one protected by the start-up
// guard (GUARDED) and one without Morvex (PLAIN), each N times per round, the
// two interleaved start by start so that both see the same load on the
// machine; each start is fork, exec and wait.  Prints for each round the
// ratio guarded / plain of the wall time and of the processor time (user and
// system, of the children) with the time of one start of each, then the
// median and min..max over the rounds, and the load average before and after.
// Every program is settled first: its dirty pages written back, dropped from
// the page cache and read once, as a program installed earlier is.
//
// READER, where given, is the floor: the plain program that also reads the
// guarded program's file (named as its one argument) in the fastest known
// way at start, with no check.  It is started in the same rotation, and its
// start is set beside the plain one's and the guarded one's.
//
//   startup_bench GUARDED PLAIN [READER] [--starts N] [--rounds R]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { kGuarded, kPlain, kReader, kPrograms };

struct Settings {
    std::string programs[kPrograms];  // guarded, plain and, where given, reader
    int count = 0;                    // how many were given
    long starts = 1000;
    int rounds = 7;
};

double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double seconds(const struct timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Starts program with argument (the guarded program's file, which only the
// reader reads) and waits for it; adds its wall and processor time.
bool start(const std::string &program, const std::string &argument, double *wall, double *cpu) {
    const double t0 = now();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    *wall += now() - t0;
    *cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return true;
}

// Settles path: written back, dropped from the page cache, read once.
bool settle(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    bool ok = fsync(fd) == 0;
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    }
    ok = ok && n == 0;
    close(fd);
    return ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_range(const char *what, const std::vector<double> &r) {
    std::printf("%-30s %.3f (%.3f..%.3f)\n", what, median(r), *std::min_element(r.begin(), r.end()),
                *std::max_element(r.begin(), r.end()));
}

int parse(int argc, char **argv, Settings &s) {
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--starts") == 0 && has_value) {
            s.starts = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && has_value) {
            s.rounds = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (argv[i][0] != '-' && given < kPrograms) {
            s.programs[given++] = argv[i];
        } else {
            given = -1;
            break;
        }
    }
    if (given < 2 || s.starts < 1 || s.rounds < 1) {
        std::fprintf(stderr, "usage: %s GUARDED PLAIN [READER] [--starts N] [--rounds R]\n",
                     argv[0]);
        return 2;
    }
    s.count = given;
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Settings s;
    if (const int rc = parse(argc, argv, s)) {
        return rc;
    }
    for (int p = 0; p < s.count; ++p) {
        if (!settle(s.programs[p])) {
            std::fprintf(stderr, "cannot read %s\n", s.programs[p].c_str());
            return 1;
        }
    }
    const bool floor = s.count == kPrograms;
    std::vector<double> wall_ratios;
    std::vector<double> cpu_ratios;
    std::vector<double> floor_ratios;
    std::vector<double> extra_us;
    std::vector<double> us[kPrograms];
    double load_before[3] = {0, 0, 0};
    double load_after[3] = {0, 0, 0};
    (void)getloadavg(load_before, 3);
    std::printf("%ld starts of each per round; guarded / plain%s\n", s.starts,
                floor ? "; reader / plain" : "");
    for (int round = 0; round < s.rounds; ++round) {
        double wall[kPrograms] = {0, 0, 0};
        double cpu[kPrograms] = {0, 0, 0};
        for (long i = 0; i < s.starts; ++i) {
            // Rotate which one goes first.
            for (int k = 0; k < s.count; ++k) {
                const int p = (k + static_cast<int>(i % s.count)) % s.count;
                if (!start(s.programs[p], s.programs[kGuarded], &wall[p], &cpu[p])) {
                    std::fprintf(stderr, "%s did not start and exit with 0\n",
                                 s.programs[p].c_str());
                    return 1;
                }
            }
        }
        wall_ratios.push_back(wall[kGuarded] / wall[kPlain]);
        cpu_ratios.push_back(cpu[kGuarded] / cpu[kPlain]);
        const double per_start = 1e6 / static_cast<double>(s.starts);
        extra_us.push_back((wall[kGuarded] - wall[kPlain]) * per_start);
        for (int p = 0; p < s.count; ++p) {
            us[p].push_back(wall[p] * per_start);
        }
        std::printf("round %d: wall %.3f, processor %.3f; a start %.1f us guarded, %.1f us plain",
                    round + 1, wall_ratios.back(), cpu_ratios.back(), us[kGuarded].back(),
                    us[kPlain].back());
        if (floor) {
            floor_ratios.push_back(wall[kReader] / wall[kPlain]);
            std::printf("; reader %.3f, %.1f us", floor_ratios.back(), us[kReader].back());
        }
        std::printf("\n");
    }
    (void)getloadavg(load_after, 3);
    std::printf("load average %.2f %.2f %.2f before, %.2f %.2f %.2f after\n", load_before[0],
                load_before[1], load_before[2], load_after[0], load_after[1], load_after[2]);
    std::printf("over the rounds: median (min..max)\n");
    print_range("a guarded start (us, wall)", us[kGuarded]);
    print_range("a plain start (us, wall)", us[kPlain]);
    print_range("wall-time ratio", wall_ratios);
    print_range("processor-time ratio", cpu_ratios);
    print_range("us more a start (wall)", extra_us);
    if (floor) {
        print_range("a reader start (us, wall)", us[kReader]);
        print_range("reader / plain, wall", floor_ratios);
    }
    return 0;
}
