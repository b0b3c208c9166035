// Folder entries on Windows: see folder_list.h.  Reparse points (symbolic
// links, junctions, mount points) are "other", so a walk never follows one.
#include <windows.h>

#include <algorithm>

#include "host/tools/folder_list.h"

namespace folder_list {

bool list(const std::string &path, std::vector<Entry> &entries) {
    entries.clear();
    const bool has_separator = !path.empty() && (path.back() == '/' || path.back() == '\\');
    const std::string pattern = path + (has_separator ? "*" : "\\*");
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        // Only the root of an empty drive lists nothing at all.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        Kind kind = Kind::file;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            kind = Kind::other;
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            kind = Kind::folder;
        }
        entries.push_back({name, kind});
    } while (FindNextFileA(h, &found) != 0);
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(h);
    if (!complete) {
        entries.clear();
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return true;
}

}  // namespace folder_list
