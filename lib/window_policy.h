// Where the library may map a file instead of reading it (window_source.cpp
// says when a mapping is safe).  Internal to the check library and the tools.
#ifndef MORVEX_LIB_WINDOW_POLICY_H
#define MORVEX_LIB_WINDOW_POLICY_H

#include <stdint.h>

enum class BlkWindowPolicy {
    kReadOnly,         // large reads only
    kMapRunningImage,  // a mapping when the file is the running program's own
    kMapAny            // a mapping of any file: the caller makes it safe
};

// Files up to this length are short: read at offsets through a window of the
// reader's own, never mapped, whatever the policy.
constexpr int32_t kBlkShortFile = 256 * 1024;

#endif
