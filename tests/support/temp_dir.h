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

// Deterministic pseudo-random bytes.
Bytes random_bytes(size_t n, uint32_t seed);

struct RunResult {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;     // standard output
};

// Runs argv[0] with the given arguments (no shell), standard output captured,
// standard error passed through, in folder cwd when it is not empty.  When
// the environment names a wrapper in MORVEX_RUN_WRAPPER, the program runs
// through it, if it lies under MORVEX_RUN_WRAPPER_SCOPE (when that is set).
RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd = "");

}  // namespace morvex_test

#endif
