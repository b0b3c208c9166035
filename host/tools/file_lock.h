// An exclusive advisory lock on a file, for the tools.
//
// Two brandings of one file at once (two rules of a parallel build) would
// interleave their writes.  The brander holds this lock on its target for the
// whole run; a second brander waits a bounded time for it, then gives up.
// The lock is advisory: it keeps out other holders of the same lock, never a
// plain reader or writer, so the brander's own reads and writes through other
// streams are unaffected.
#ifndef MORVEX_HOST_FILE_LOCK_H
#define MORVEX_HOST_FILE_LOCK_H

#include <cstdint>

namespace file_lock {

enum class Status {
    held,         // the lock is ours until release()
    busy,         // another process held it for the whole wait
    unsupported,  // the file cannot be opened or the file system has no locks
};

class Exclusive {
public:
    Exclusive() = default;
    ~Exclusive() { release(); }
    Exclusive(const Exclusive &) = delete;
    Exclusive &operator=(const Exclusive &) = delete;

    // Takes the lock on the file at path, waiting at most wait_ms
    // milliseconds while another process holds it.
    Status acquire(const char *path, int32_t wait_ms);
    void release();

private:
    intptr_t handle_ = -1;
};

}  // namespace file_lock

#endif
