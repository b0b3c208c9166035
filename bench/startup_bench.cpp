// What the start-up guard adds to a small program's start.
//
// Starts two builds of the same empty program, one protected by the start-up
// guard (GUARDED) and one without Morvex (PLAIN), each N times per round, the
// two interleaved start by start so that both see the same load on the
// machine; each start is fork, exec and wait.  Prints for each round the
// ratio guarded / plain of the wall time and of the processor time (user and
// system, of the children), then the median and min..max over the rounds.
//
//   startup_bench GUARDED PLAIN [--starts N] [--rounds R]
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

struct Settings {
    std::string programs[2];  // guarded, plain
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

// Starts program and waits for it; adds its wall and processor time.
bool start(const std::string &program, double *wall, double *cpu) {
    const double t0 = now();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_range(const char *what, const std::vector<double> &r) {
    std::printf("%-28s %.3f (%.3f..%.3f)\n", what, median(r), *std::min_element(r.begin(), r.end()),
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
        } else if (argv[i][0] != '-' && given < 2) {
            s.programs[given++] = argv[i];
        } else {
            given = -1;
            break;
        }
    }
    if (given != 2 || s.starts < 1 || s.rounds < 1) {
        std::fprintf(stderr, "usage: %s GUARDED PLAIN [--starts N] [--rounds R]\n", argv[0]);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Settings s;
    if (const int rc = parse(argc, argv, s)) {
        return rc;
    }
    std::vector<double> wall_ratios;
    std::vector<double> cpu_ratios;
    std::vector<double> extra_us;
    std::printf("%ld starts of each per round; guarded / plain\n", s.starts);
    for (int round = 0; round < s.rounds; ++round) {
        double wall[2] = {0, 0};
        double cpu[2] = {0, 0};
        for (long i = 0; i < s.starts; ++i) {
            // Alternate which one goes first.
            for (int k = 0; k < 2; ++k) {
                const int p = (k + static_cast<int>(i & 1)) % 2;
                if (!start(s.programs[p], &wall[p], &cpu[p])) {
                    std::fprintf(stderr, "%s did not start and exit with 0\n",
                                 s.programs[p].c_str());
                    return 1;
                }
            }
        }
        wall_ratios.push_back(wall[0] / wall[1]);
        cpu_ratios.push_back(cpu[0] / cpu[1]);
        extra_us.push_back((wall[0] - wall[1]) / static_cast<double>(s.starts) * 1e6);
        std::printf("round %d: wall %.3f, processor %.3f, plain start %.0f us\n", round + 1,
                    wall_ratios.back(), cpu_ratios.back(),
                    wall[1] / static_cast<double>(s.starts) * 1e6);
    }
    print_range("wall-time ratio", wall_ratios);
    print_range("processor-time ratio", cpu_ratios);
    print_range("us more a start (wall)", extra_us);
    return 0;
}
