#include "temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace morvex_test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "morvex-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission on anything a test made read-only.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes random_bytes(size_t n, uint32_t seed) {
    Bytes out(n);
    uint32_t x = seed * 2654435761U + 1U;
    for (auto &b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

namespace {

// The program that argv0 names, found as the shell finds it.
std::filesystem::path program_path(const std::string &argv0, const std::string &cwd) {
    if (argv0.find('/') != std::string::npos) {
        const std::filesystem::path p(argv0);
        return p.is_absolute() || cwd.empty() ? p : std::filesystem::path(cwd) / p;
    }
    const char *path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / argv0;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return argv0;
}

bool in_wrapper_scope(const std::string &argv0, const std::string &cwd) {
    const char *scope = getenv("MORVEX_RUN_WRAPPER_SCOPE");
    if (scope == nullptr || *scope == '\0') {
        return true;
    }
    std::error_code ec;
    const std::string program =
        std::filesystem::weakly_canonical(program_path(argv0, cwd), ec).string();
    const std::string folder = std::filesystem::weakly_canonical(scope, ec).string() + "/";
    return program.compare(0, folder.size(), folder) == 0;
}

}  // namespace

RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string old_cwd;
    if (!cwd.empty()) {
        old_cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(cwd);
    }
    // MORVEX_RUN_WRAPPER (words separated by blanks, e.g. a memory checker
    // and its options) runs the project's own programs through that wrapper:
    // those under the folder MORVEX_RUN_WRAPPER_SCOPE, or all without one.
    // Compilers and shells that the tests start run as they are.
    std::vector<std::string> words;
    const char *wrapper = getenv("MORVEX_RUN_WRAPPER");
    if (wrapper != nullptr && in_wrapper_scope(argv[0], cwd)) {
        std::string w;
        for (const char *c = wrapper;; ++c) {
            if (*c == ' ' || *c == '\0') {
                if (!w.empty()) {
                    words.push_back(w);
                }
                w.clear();
                if (*c == '\0') {
                    break;
                }
            } else {
                w += *c;
            }
        }
    }
    words.insert(words.end(), argv.begin(), argv.end());
    std::vector<char *> args;
    args.reserve(words.size() + 1);
    for (const auto &a : words) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    if (!old_cwd.empty()) {
        std::filesystem::current_path(old_cwd);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    RunResult result;
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        result.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.exit_code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

}  // namespace morvex_test
