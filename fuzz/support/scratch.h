// Scratch files for fuzz targets that must go through a file name: one
// private folder per process, removed when the process ends normally.
#ifndef MORVEX_FUZZ_SCRATCH_H
#define MORVEX_FUZZ_SCRATCH_H

#include <string>
#include <vector>

namespace morvex_fuzz {

// Path of a file called name in the process's scratch folder.
std::string scratch_path(const char *name);

// Writes bytes to the file at path, replacing it; false on failure.
bool put_file(const std::string &path, const std::vector<unsigned char> &bytes);

// Reads the whole file; false when it cannot be read.
bool get_file(const std::string &path, std::vector<unsigned char> &bytes);

}  // namespace morvex_fuzz

#endif
