// Scoped temporary folders and small file and process helpers for tests.
#ifndef MORVEX_TESTS_TEMP_DIR_H
#define MORVEX_TESTS_TEMP_DIR_H

#include <cstdint>
#include <string>
#include <vector>

namespace morvex_test {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string &path, const Bytes &bytes);
Bytes read_file(const std::string &path);
// A text file's contents with the host's line ends read as '\n', as a program
// reads a file opened in text mode ("\r\n" on Windows).
std::string read_text_file(const std::string &path);

// Deterministic pseudo-random bytes.
Bytes random_bytes(size_t n, uint32_t seed);

struct RunResult {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;     // standard output
};

// Runs argv[0] with the given arguments (no shell), standard output captured,
// standard error passed through, in folder cwd when it is not empty.  A bare
// argv[0] is looked up on PATH.  In a cross build the program runs through
// the emulator that the build names (qemu for a foreign CPU); a program
// already running on the target system (Windows under wine) starts its
// children directly.  On POSIX hosts, when the environment names a wrapper in
// MORVEX_RUN_WRAPPER, the program runs through it, if it lies under
// MORVEX_RUN_WRAPPER_SCOPE (when that is set).
RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd = "");

// run_program with standard error captured too, into the same text as
// standard output (for what a program prints before its main runs).
RunResult run_program_with_stderr(const std::vector<std::string> &argv,
                                  const std::string &cwd = "");

// Runs a program of the machine that builds the project, such as the
// configured compiler: never through the emulator.  Only where
// build_tools_reachable() holds.
RunResult run_build_tool(const std::vector<std::string> &argv, const std::string &cwd = "");

// False where the tests run on another system than the build machine's and
// cannot start its programs (Windows programs under wine, whose paths the
// build machine's compiler would not understand).
bool build_tools_reachable();

// The file name of a program called name on this host: name plus the host's
// executable suffix (".exe" on Windows, none elsewhere).
std::string exe_name(const std::string &name);

// Marks a file as executable where the host has such a mark.
void make_executable(const std::string &path);

// Sets an environment variable of this process.
void set_env(const std::string &name, const std::string &value);

// The character that separates the folders listed in PATH.
char path_list_separator();

// path written from the root of its drive: "/x/y" for "C:/x/y" or "/x/y".
std::string from_root(const std::string &path);

// The command that starts a program built for the host: the cross build's
// emulator and its arguments where a test starts it (see run_program), then
// path.  For a build machine's program that starts it in turn, such as a shell.
std::vector<std::string> host_program_command(const std::string &path);

// True when a listing of the root folder shows the first folder of path.
// Under qemu-user with a library prefix (-L) the root folder lists the
// prefix, so names resolved from the root folder by listing cannot be found.
bool root_listing_shows(const std::string &path);

// True when the file system takes name as a file name ("?" is none on Windows).
bool can_make_file_named(const std::string &name);

// path as this host's programs take it: absolute, with the drive on hosts
// that have drives (a Windows program reads a leading '/' as a switch).
std::string host_path(const std::string &path);

// Makes the folder path (its parent must exist).
void make_dir(const std::string &path);

// What the host's file system offers; tests of behaviour that only such a
// file system shows skip elsewhere.
bool names_are_case_sensitive();  // "a" and "A" can be two files
bool files_have_modes();          // permission bits such as 0640 are kept
bool can_make_symlinks();         // this process may make symbolic links

}  // namespace morvex_test

#endif
