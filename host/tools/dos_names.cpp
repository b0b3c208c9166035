// What every host shares of the DOS-style names: see dos_names.h.
#include "host/tools/dos_names.h"

namespace dos_names {

FILE *open(const char *name, const char *mode, Options options) {
    const auto path = resolve(name, options);
    return path ? open_resolved(*path, mode) : nullptr;
}

}  // namespace dos_names
