/*
 * Keeps one scratch folder per process, made on first use and removed with its contents at normal
 * exit; scratch_path names files in it, and put_file and get_file move whole byte vectors through
 * stdio, reporting failure as false.
 */
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace morvex_fuzz {

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        // A memory file system keeps millions of small writes off the disk.
        const char *base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
        std::string tmpl = (base != nullptr ? std::filesystem::path(base)
                                            : std::filesystem::temp_directory_path()) /
                           "morvex-fuzz-XXXXXX";
        // mkdtemp fills in the trailing XXXXXX in place and creates the folder with owner-only
        // rights; without a folder the process aborts.
        if (mkdtemp(tmpl.data()) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

ScratchFolder &folder() {
    // Built on the first call and destroyed at normal exit; an abort leaves the folder behind.
    static ScratchFolder f;
    return f;
}

}  // namespace

std::string scratch_path(const char *name) { return folder().path() + "/" + name; }

bool put_file(const std::string &path, const std::vector<unsigned char> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // An empty vector may hold no buffer, and fwrite takes none.
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

bool get_file(const std::string &path, std::vector<unsigned char> &bytes) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    bytes.clear();
    unsigned char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // A zero from fread means end of file or an error; ferror tells them apart.
    const bool ok = ferror(f) == 0;
    return fclose(f) == 0 && ok;
}

}  // namespace morvex_fuzz
