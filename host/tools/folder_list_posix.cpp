// Folder entries on POSIX hosts: see folder_list.h.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "host/tools/folder_list.h"

namespace folder_list {
namespace {

// The entry's type where the folder listing gives it (a walk of a large tree
// then needs no call per entry), else lstat, not stat: a link is judged as
// itself.
Kind kind_of(const std::string &path, const dirent *e) {
#ifdef _DIRENT_HAVE_D_TYPE
    switch (e->d_type) {
        case DT_REG:
            return Kind::file;
        case DT_DIR:
            return Kind::folder;
        case DT_UNKNOWN:
            break;
        default:
            return Kind::other;
    }
#else
    (void)e;
#endif
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return Kind::other;
    }
    if (S_ISREG(st.st_mode)) {
        return Kind::file;
    }
    return S_ISDIR(st.st_mode) ? Kind::folder : Kind::other;
}

}  // namespace

bool list(const std::string &path, std::vector<Entry> &entries) {
    entries.clear();
    DIR *d = opendir(path.c_str());
    if (d == nullptr) {
        return false;
    }
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            entries.push_back({name, kind_of(prefix + name, e)});
        }
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return true;
}

}  // namespace folder_list
