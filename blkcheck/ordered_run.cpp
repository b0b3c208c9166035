#include "blkcheck/ordered_run.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace blkcheck {

unsigned worth_threads() { return std::thread::hardware_concurrency() >= 2 ? 2 : 1; }

void run_in_order(size_t count, unsigned threads, const std::function<void(size_t)> &work,
                  const std::function<void(size_t)> &take) {
    if (threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) {
            work(i);
            take(i);
        }
        return;
    }
    // Work is taken and handed back a batch at a time, and a worker wakes the
    // calling thread only when its batch holds the item that thread waits
    // for: a walk of a large tree makes few system calls for this.
    constexpr size_t kBatch = 16;
    std::mutex lock;
    std::condition_variable finished;
    std::vector<bool> done(count, false);
    size_t next = 0;
    size_t awaited = count;  // the item the calling thread waits for, if any
    const auto worker = [&] {
        for (;;) {
            size_t first = 0;
            size_t end = 0;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (next == count) {
                    return;
                }
                first = next;
                end = std::min(count, next + kBatch);
                next = end;
            }
            for (size_t i = first; i < end; ++i) {
                work(i);
            }
            bool wake = false;
            {
                const std::lock_guard<std::mutex> hold(lock);
                std::fill(done.begin() + static_cast<std::ptrdiff_t>(first),
                          done.begin() + static_cast<std::ptrdiff_t>(end), true);
                wake = awaited >= first && awaited < end;
            }
            if (wake) {
                finished.notify_one();
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    for (size_t i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> hold(lock);
            awaited = i;
            finished.wait(hold, [&] { return done[i]; });
            awaited = count;
        }
        take(i);
    }
    for (std::thread &t : pool) {
        t.join();
    }
}

}  // namespace blkcheck
