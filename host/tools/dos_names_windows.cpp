// DOS-style names on Windows: the file system already ignores letter case and
// takes '\' as a separator, so names are used as they are; a name that begins
// with '/' is a switch, as on DOS, and no file.
#include <fcntl.h>
#include <io.h>
#include <string.h>
#include <sys/stat.h>

#include <cstring>

#include "host/tools/dos_names.h"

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

FILE *open_resolved(const std::string &path, const char *mode) {
    // The C runtime's fopen ignores "x" (create only, never reuse a file);
    // the exclusive create is made with _open and the stream put on it.
    if (std::strchr(mode, 'x') == nullptr) {
        return std::fopen(path.c_str(), mode);
    }
    std::string plain;
    for (const char *m = mode; *m != '\0'; ++m) {
        if (*m != 'x') {
            plain += *m;
        }
    }
    const bool binary = plain.find('b') != std::string::npos;
    const bool update = plain.find('+') != std::string::npos;
    const int fd =
        _open(path.c_str(),
              _O_CREAT | _O_EXCL | (update ? _O_RDWR : _O_WRONLY) | (binary ? _O_BINARY : _O_TEXT),
              _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;  // errno is EEXIST for an existing file
    }
    FILE *stream = _fdopen(fd, plain.c_str());
    if (stream == nullptr) {
        _close(fd);
    }
    return stream;
}

bool exists(const char *name, Options options) {
    const auto path = resolve(name, options);
    return path && path_exists(*path);
}

}  // namespace dos_names
