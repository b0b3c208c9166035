// Starting programs and the process environment on POSIX hosts.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "temp_dir.h"
#include "test_host_config.h"

namespace morvex_test {
namespace {

// The programs that stand before every program a test starts: the emulator
// of a cross build, or nothing.
const std::vector<std::string> kRunPrefix = MORVEX_TEST_RUN_PREFIX;

// A bare name's file on PATH, as posix_spawnp would find it; the name itself
// when none matches.
std::string search_path(const std::string &name) {
    // Names with a slash, and any name when PATH is unset, are returned unchanged.
    const char *path = getenv("PATH");
    if (name.find('/') != std::string::npos || path == nullptr) {
        return name;
    }
    const std::string list = path;
    size_t pos = 0;
    // The <= lets a trailing colon give one more, empty entry.
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos) {
            end = list.size();
        }
        // An empty entry stands for the current directory: "/bin::/usr/bin" is tried as /bin, then
        // ., then /usr/bin.
        std::string candidate = end > pos ? list.substr(pos, end - pos) : ".";
        candidate += '/';
        candidate += name;
        // The first entry holding an executable file of that name wins.
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        pos = end + 1;
    }
    return name;
}

// Declared ahead because run_program and the others use it before its definition; by default only
// standard output is captured.
RunResult run_command(const std::vector<std::string> &command, const std::string &cwd,
                      bool with_stderr = false);

// With no scope set the result is true, so the wrapper then applies to every program.
bool in_wrapper_scope(const std::string &argv0, const std::string &cwd) {
    const char *scope = getenv("MORVEX_RUN_WRAPPER_SCOPE");
    if (scope == nullptr || *scope == '\0') {
        return true;
    }
    // The program is resolved as the spawn would find it and made absolute against cwd, where it
    // will run.
    std::filesystem::path program(search_path(argv0));
    if (program.is_relative() && !cwd.empty()) {
        program = std::filesystem::path(cwd) / program;
    }
    std::error_code ec;
    // weakly_canonical also resolves paths whose last parts do not exist yet.
    const std::string canonical = std::filesystem::weakly_canonical(program, ec).string();
    // The trailing slash keeps a scope of /a/b from matching /a/bc/prog.
    const std::string folder = std::filesystem::weakly_canonical(scope, ec).string() + "/";
    return canonical.compare(0, folder.size(), folder) == 0;
}

// MORVEX_RUN_WRAPPER (words separated by blanks, e.g. a memory checker and
// its options) runs the project's own programs through that wrapper: those
// under the folder MORVEX_RUN_WRAPPER_SCOPE, or all without one.  Compilers
// and shells that the tests start run as they are.
std::vector<std::string> wrapper_words(const std::string &argv0, const std::string &cwd) {
    std::vector<std::string> words;
    const char *wrapper = getenv("MORVEX_RUN_WRAPPER");
    if (wrapper == nullptr || !in_wrapper_scope(argv0, cwd)) {
        return words;
    }
    std::string w;
    // Splits on single spaces; runs of spaces and leading or trailing spaces give no empty words.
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
    return words;
}

}  // namespace

namespace {

std::vector<std::string> program_command(const std::vector<std::string> &argv,
                                         const std::string &cwd) {
    // An emulator takes the program's file and does not search PATH.
    std::vector<std::string> command = wrapper_words(argv[0], cwd);
    // The command is the wrapper words, then the run prefix, then the program and its arguments.
    command.insert(command.end(), kRunPrefix.begin(), kRunPrefix.end());
    for (size_t i = 0; i < argv.size(); ++i) {
        command.push_back(i == 0 && !kRunPrefix.empty() ? search_path(argv[0]) : argv[i]);
    }
    return command;
}

}  // namespace

RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_command(program_command(argv, cwd), cwd);
}

RunResult run_program_with_stderr(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_command(program_command(argv, cwd), cwd, true);
}

// Only the run prefix, without the wrapper, goes in front of a program built for the host.
std::vector<std::string> host_program_command(const std::string &path) {
    std::vector<std::string> command = kRunPrefix;
    command.push_back(path);
    return command;
}

// Build tools run without the wrapper or the prefix.
RunResult run_build_tool(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_command(argv, cwd);
}

bool build_tools_reachable() { return true; }

namespace {

RunResult run_command(const std::vector<std::string> &command, const std::string &cwd,
                      bool with_stderr) {
    // The child's standard output, and its error output when asked for, go to the pipe's write
    // end.
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (with_stderr) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    }
    // The child closes both original pipe descriptors after the dups, so it holds the pipe only as
    // fd 1, and fd 2 when asked for.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string old_cwd;
    // The current directory of the whole process changes for the spawn and is restored right after
    // it, whether the spawn succeeded or not.
    if (!cwd.empty()) {
        old_cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(cwd);
    }
    std::vector<char *> args;
    args.reserve(command.size() + 1);
    for (const auto &a : command) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0]; the child gets this process's environment, so values
    // from set_env reach it.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    if (!old_cwd.empty()) {
        std::filesystem::current_path(old_cwd);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading; otherwise read would never see end of file.
    close(fds[1]);
    RunResult result;
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + command[0]);
    }
    char buf[4096];
    ssize_t n;
    // Reads until end of file, which comes once every holder of the write end has closed it.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        result.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // The exit code is -1 when the child did not exit normally, for example when a signal ended
    // it.
    result.exit_code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

}  // namespace

void set_env(const std::string &name, const std::string &value) {
    // The third argument 1 overwrites any existing value.
    if (setenv(name.c_str(), value.c_str(), 1) != 0) {
        throw std::runtime_error("cannot set " + name);
    }
}

char path_list_separator() { return ':'; }

}  // namespace morvex_test
