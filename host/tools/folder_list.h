// The entries of a folder, for the tools that walk a tree.
//
// A walk must not leave the tree it was given nor loop, so links are never
// followed: an entry is a file or a folder only as itself; a symbolic link
// (or, on Windows, any reparse point) is "other", like devices and pipes.
#ifndef MORVEX_HOST_FOLDER_LIST_H
#define MORVEX_HOST_FOLDER_LIST_H

#include <string>
#include <vector>

namespace folder_list {

enum class Kind { file, folder, other };

struct Entry {
    std::string name;  // the entry's own name, without the folder
    Kind kind;
};

// The entries of the folder at path, without "." and "..", sorted by their
// names byte by byte so that every walk of one tree takes the same order.
// False when the folder cannot be read; entries is then empty.
bool list(const std::string &path, std::vector<Entry> &entries);

}  // namespace folder_list

#endif
