#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/tools/file_lock.h"

namespace file_lock {

namespace {

constexpr int32_t kPollMs = 20;

void pause_ms(int32_t ms) {
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

Status Exclusive::acquire(const char *path, int32_t wait_ms) {
    release();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Status::unsupported;
    }
    for (int32_t waited = 0;; waited += kPollMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return Status::held;
        }
        // The tools catch no signal that interrupts a call (the mapping
        // guard's resumes the read it stopped), so no test meets this.
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || waited >= wait_ms) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Status::busy : Status::unsupported;
        }
        pause_ms(kPollMs);
    }
}

void Exclusive::release() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // closing drops the lock
        handle_ = -1;
    }
}

}  // namespace file_lock
