/*
 * Walks a folder tree depth first, carrying two paths side by side: the name shown to the user and
 * the path used to open entries, each extended by joined_path.
 */
#include "common/tree_walk.h"

#include <vector>

#include "host/tools/folder_list.h"

namespace morvex_common {

// Adds "/" only when the folder does not already end in "/" or "\\". For example, "a" and "b" give
// "a/b", and "a/" and "b" also give "a/b".
std::string joined_path(const std::string &folder, const std::string &entry) {
    const bool ends_in_separator =
        !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return ends_in_separator ? folder + entry : folder + "/" + entry;
}

void walk_tree(const std::string &name, const std::string &path, const TreeVisit &file,
               const TreeVisit &unreadable) {
    std::vector<folder_list::Entry> entries;
    // A folder that cannot be listed goes to unreadable and is not entered; entries that are
    // neither files nor folders are passed over.
    if (!folder_list::list(path, entries)) {
        unreadable(name, path);
        return;
    }
    for (const folder_list::Entry &e : entries) {
        if (e.kind == folder_list::Kind::file) {
            file(joined_path(name, e.name), joined_path(path, e.name));
        } else if (e.kind == folder_list::Kind::folder) {
            walk_tree(joined_path(name, e.name), joined_path(path, e.name), file, unreadable);
        }
    }
}

}  // namespace morvex_common
