/*
 * Builds signature-array targets, keeps files immutable through chattr for an object's life, and
 * runs programs under a lowered file-size limit that is restored whether the run returns or
 * throws.
 */
#include "fault_helpers.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

namespace morvex_test {

Bytes make_target(size_t size, size_t offset, const std::string &sig, uint16_t array_size,
                  bool user_area) {
    // The seed comes from size and offset, so the same arguments give the same bytes.
    Bytes bytes = random_bytes(size, static_cast<uint32_t>(size + offset));
    // No stray terminated copy of the signature: filler bytes are never 0.
    for (auto &b : bytes) {
        b = b == 0 ? 1 : b;
    }
    // The array grows to fit the signature and its header even when array_size is smaller, but the
    // size bytes still hold array_size as given.
    Bytes array(array_size < sig.size() + 5 ? sig.size() + 5 : array_size, 0);
    std::copy(sig.begin(), sig.end(), array.begin());
    array[sig.size() + 1] = static_cast<unsigned char>(array_size >> 8);
    array[sig.size() + 2] = static_cast<unsigned char>(array_size);
    array[sig.size() + 3] = user_area ? 1 : 0;
    array[sig.size() + 4] = 20;
    for (size_t i = 0; i < array.size() && offset + i < size; ++i) {
        bytes[offset + i] = array[i];
    }
    return bytes;
}

Immutable::Immutable(std::string path) : path_(std::move(path)) {
    const std::string cmd = "chattr +i '" + path_ + "' 2>/dev/null";
    // ok_ is set only when chattr exits with 0; its error output is discarded.
    ok_ = system(cmd.c_str()) == 0;
}

Immutable::~Immutable() {
    if (ok_) {
        const std::string cmd = "chattr -i '" + path_ + "'";
        (void)!system(cmd.c_str());
    }
}

RunResult run_with_file_limit(const std::vector<std::string> &argv, const std::string &cwd,
                              uint64_t limit) {
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit lowered = saved;
    lowered.rlim_cur = limit;
    // The limit and the ignored signal pass to the child; this process
    // writes nothing while they hold.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    // The limit is lowered in this process so that the spawned program inherits it.
    setrlimit(RLIMIT_FSIZE, &lowered);
    RunResult r;
    try {
        r = run_program(argv, cwd);
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    return r;
}

}  // namespace morvex_test
