// Helpers for tests that make things go wrong around a tool: targets with a
// signature array, immutable files, a limit on the size of written files.
#ifndef MORVEX_TESTS_FAULT_HELPERS_H
#define MORVEX_TESTS_FAULT_HELPERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace morvex_test {

// A program-like file of size bytes holding one signature array at offset:
// sig, its terminator, the size high byte first, the user-data flag, the
// version byte 20, zeros to array_size.  Bytes that do not fit are left out.
Bytes make_target(size_t size, size_t offset, const std::string &sig, uint16_t array_size,
                  bool user_area);

// Makes a file immutable (even root cannot write it) for the object's life;
// ok() is false where the file system or the privileges do not allow it.
class Immutable {
public:
    explicit Immutable(std::string path);
    ~Immutable();
    Immutable(const Immutable &) = delete;
    Immutable &operator=(const Immutable &) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

// Runs a program as run_program does, with written files limited to limit
// bytes (writes past it fail instead of raising SIGXFSZ).
RunResult run_with_file_limit(const std::vector<std::string> &argv, const std::string &cwd,
                              uint64_t limit);

}  // namespace morvex_test

#endif
