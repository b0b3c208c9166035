#include "blkcheck/ordered_run.h"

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
    std::mutex lock;
    std::condition_variable finished;
    std::vector<bool> done(count, false);
    size_t next = 0;
    const auto worker = [&] {
        for (;;) {
            size_t i = 0;
            {
                const std::lock_guard<std::mutex> hold(lock);
                if (next == count) {
                    return;
                }
                i = next++;
            }
            work(i);
            {
                const std::lock_guard<std::mutex> hold(lock);
                done[i] = true;
            }
            finished.notify_one();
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
            finished.wait(hold, [&] { return done[i]; });
        }
        take(i);
    }
    for (std::thread &t : pool) {
        t.join();
    }
}

}  // namespace blkcheck
