// DOS-style names on case-sensitive hosts: see dos_names.h.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/tools/dos_names.h"

namespace dos_names {
namespace {

bool path_exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry of folder dir named like comp but for letter case: the exact name
// when it exists, the single case-blind match, "" when none, nothing when
// several case-blind matches leave the choice open.
std::optional<std::string> match_component(const std::string &dir, const std::string &comp) {
    const std::string base = dir.empty() ? "." : dir;
    if (path_exists(base + "/" + comp)) {
        return comp;
    }
    DIR *d = opendir(base.c_str());
    if (d == nullptr) {
        return std::string();
    }
    std::string found;
    int matches = 0;
    while (const dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, comp.c_str()) == 0) {
            found = e->d_name;
            ++matches;
        }
    }
    closedir(d);
    if (matches > 1) {
        return std::nullopt;
    }
    return found;
}

std::optional<std::string> resolve_plain(const std::string &name) {
    std::string path;  // resolved so far, without a trailing '/'
    size_t pos = 0;
    if (!name.empty() && name[0] == '/') {
        path = "/";
        pos = 1;
    }
    bool missing = false;  // once a component is missing, the rest stays as given
    while (pos <= name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string comp = name.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty()) {
            continue;
        }
        std::string use = comp;
        if (!missing && comp != "." && comp != "..") {
            const auto m = match_component(path == "/" ? "/" : path, comp);
            if (!m) {
                return std::nullopt;
            }
            if (m->empty()) {
                missing = true;
            } else {
                use = *m;
            }
        }
        if (!path.empty() && path != "/") {
            path += "/";
        }
        path += use;
    }
    return path;
}

bool ends_with_exe(const std::string &s) {
    return s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".EXE") == 0;
}

}  // namespace

std::optional<std::string> resolve(const char *name, Options options) {
    std::string unixed(name);
    for (char &c : unixed) {
        if (c == '\\') {
            c = '/';
        }
    }
    auto path = resolve_plain(unixed);
    if (options.exe_fallback && ends_with_exe(unixed) && (!path || !path_exists(*path))) {
        auto bare = resolve_plain(unixed.substr(0, unixed.size() - 4));
        if (bare && path_exists(*bare)) {
            return bare;
        }
    }
    return path;
}

FILE *open_resolved(const std::string &path, const char *mode) {
    FILE *f = std::fopen(path.c_str(), mode);
    // A folder opens for reading here, but it is no file: refuse it, as the
    // tools' own platforms do.
    struct stat st;
    if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

bool exists(const char *name, Options options) {
    const auto path = resolve(name, options);
    return path && path_exists(*path);
}

}  // namespace dos_names
