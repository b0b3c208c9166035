// DOS-style names on Windows: the file system already ignores letter case and
// takes '\' as a separator, so names are used as they are; a name that begins
// with '/' is a switch, as on DOS, and no file.
#include <string.h>
#include <sys/stat.h>

#include "dos_names.h"

namespace dos_names {
namespace {

bool path_exists(const std::string &path) {
    struct _stat st;
    return _stat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::string> resolve(const char *name, Options options) {
    // '/' begins a switch here, never a path.
    if (name[0] == '/') {
        return std::nullopt;
    }
    std::string path(name);
    if (options.exe_fallback && !path_exists(path) && path.size() > 4 &&
        _stricmp(path.c_str() + path.size() - 4, ".EXE") == 0) {
        const std::string bare = path.substr(0, path.size() - 4);
        if (path_exists(bare)) {
            return bare;
        }
    }
    return path;
}

FILE *open(const char *name, const char *mode, Options options) {
    const auto path = resolve(name, options);
    return path ? std::fopen(path->c_str(), mode) : nullptr;
}

bool exists(const char *name, Options options) {
    const auto path = resolve(name, options);
    return path && path_exists(*path);
}

}  // namespace dos_names
