// Starting programs and the process environment on Windows.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "temp_dir.h"
#include "test_host_config.h"

namespace morvex_test {
namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string quote_argument(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');  // before the closing quote
    out += '"';
    return out;
}

// Line ends as a text-mode stream reads them.
std::string to_text(const std::string &raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            continue;
        }
        out += raw[i];
    }
    return out;
}

}  // namespace

namespace {

RunResult run_windows_program(const std::vector<std::string> &argv, const std::string &cwd,
                              bool with_stderr) {
    // The program's name with the system's own separators: a name such as
    // "/work/x.exe", made by the build, is a path on the current drive.
    std::string program = argv[0];
    for (char &c : program) {
        if (c == '/') {
            c = '\\';
        }
    }
    std::string command_line = quote_argument(program);
    for (size_t i = 1; i < argv.size(); ++i) {
        command_line += ' ';
        command_line += quote_argument(argv[i]);
    }

    SECURITY_ATTRIBUTES inherit = {};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = with_stderr ? write_end : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // A name without a folder is searched for as the system does, PATH last.
    const BOOL started =
        CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    std::string raw;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buf, sizeof buf, &n, nullptr) && n > 0) {
        raw.append(buf, n);
    }
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    RunResult result;
    if (GetExitCodeProcess(process.hProcess, &code)) {
        result.exit_code = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.out = to_text(raw);
    return result;
}

}  // namespace

RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_windows_program(argv, cwd, false);
}

RunResult run_program_with_stderr(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_windows_program(argv, cwd, true);
}

std::vector<std::string> host_program_command(const std::string &path) { return {path}; }

RunResult run_build_tool(const std::vector<std::string> &argv, const std::string &cwd) {
    return run_program(argv, cwd);
}

bool build_tools_reachable() { return MORVEX_TEST_BUILD_TOOLS_REACHABLE != 0; }

void set_env(const std::string &name, const std::string &value) {
    // _putenv_s keeps the C runtime's copy and the process environment, which
    // CreateProcess searches, in step.
    if (_putenv_s(name.c_str(), value.c_str()) != 0) {
        throw std::runtime_error("cannot set " + name);
    }
}

char path_list_separator() { return ';'; }

}  // namespace morvex_test
