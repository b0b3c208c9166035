/*
 * Reads DAVOD_LOCK_WAIT as whole seconds, keeps the 10-second default for an unset, empty,
 * non-numeric, negative or over-3600 value, and returns milliseconds.
 */
#include "davod/lock_wait.h"

#include <cstdlib>

namespace {

constexpr int32_t kLockWaitSeconds = 10;
constexpr int32_t kMaxLockWaitSeconds = 3600;

}  // namespace

int32_t lock_wait_ms() {
    int32_t seconds = kLockWaitSeconds;
    const char *text = std::getenv("DAVOD_LOCK_WAIT");
    if (text != nullptr && *text != '\0') {
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // Trailing text such as "5s" keeps the default.
        if (*end == '\0' && value >= 0 && value <= kMaxLockWaitSeconds) {
            seconds = static_cast<int32_t>(value);
        }
    }
    return seconds * 1000;
}
