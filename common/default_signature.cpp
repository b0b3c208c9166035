/*
 * Writes the default signature in two pieces, each cut to fit dst.
 */
#include "common/default_signature.h"

#include <cstring>

#include "common/ascii_text.h"

namespace morvex_common {

void default_signature(char *dst, std::size_t size) {
    copy_field(dst, size, "chk_");
    // Appends only what fits in the room left before the terminator.
    std::strncat(dst, "signature", size - std::strlen(dst) - 1);
}

}  // namespace morvex_common
