// The walk of a tree that the tools share: every regular file in a folder
// and below, in the order of the sorted listings (folder_list), so that two
// walks of one tree meet its files in the same order.  Links are never
// followed; devices, pipes and sockets are passed over.
#ifndef MORVEX_COMMON_TREE_WALK_H
#define MORVEX_COMMON_TREE_WALK_H

#include <functional>
#include <string>

namespace morvex_common {

// A file or folder as the user named it (name, for messages) and as the host
// opens it (path).
using TreeVisit = std::function<void(const std::string &name, const std::string &path)>;

// Calls file() for each regular file under the folder, and unreadable() for
// each folder (the given one included) whose listing cannot be read; the
// walk goes on after it.
void walk_tree(const std::string &name, const std::string &path, const TreeVisit &file,
               const TreeVisit &unreadable);

// folder and entry joined by a separator, without doubling one that folder
// ends in.
std::string joined_path(const std::string &folder, const std::string &entry);

}  // namespace morvex_common

#endif
