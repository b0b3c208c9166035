/*
 * Implements the scoped temporary folder and the file and host helpers from temp_dir.h with
 * std::filesystem and file streams. TempDir picks a fresh name and removes its tree on
 * destruction. Each probe (names_are_case_sensitive, files_have_modes, can_make_symlinks,
 * can_make_file_named) makes a TempDir, tries one operation in it and reports what the file system
 * did, so every call touches the disk.
 */
#include "temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "test_host_config.h"

namespace morvex_test {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    // create_directory fails on a name that exists, so a name is never shared
    // with another process or test.
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const fs::path base = fs::temp_directory_path();
    // Up to 100 names are tried; a name that already exists or fails to be created moves on to the
    // next, and after 100 failures the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        const std::string name = "morvex-test-" + std::to_string(device()) + "-" +
                                 std::to_string(stamp % 1000000U) + "-" + std::to_string(counter++);
        const fs::path dir = base / name;
        std::error_code ec;
        if (fs::create_directory(dir, ec)) {
            // generic_string uses '/' separators, which file() relies on when it appends "/" +
            // name.
            path_ = dir.generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission on anything a test made read-only.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open and a failed write both leave the stream failed, and both throw here.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text_file(const std::string &path) {
    // Opened in text mode, so on Windows "\r\n" reads back as "\n".
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes random_bytes(size_t n, uint32_t seed) {
    Bytes out(n);
    // The +1 makes seed 0 start at state 1, because a xorshift state of 0 would stay 0 and give
    // all-zero bytes; each byte is the top 8 bits of the state after the three shifts.
    uint32_t x = seed * 2654435761U + 1U;
    for (auto &b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

std::string exe_name(const std::string &name) { return name + MORVEX_TEST_EXE_SUFFIX; }

std::string from_root(const std::string &path) {
    // Cuts at the first separator, so "C:/x/y" gives "/x/y"; a path with no separator is returned
    // whole.
    const size_t root = path.find_first_of("/\\");
    return root == std::string::npos ? path : path.substr(root);
}

bool root_listing_shows(const std::string &path) {
    const size_t sep = path.find_first_of("/\\");
    if (sep == std::string::npos) {
        return false;
    }
    // For "C:/x/y" the root is "C:/" and the first folder "x"; for "/x" the root is "/" and the
    // first folder "x".
    const std::string root = path.substr(0, sep + 1);  // "/" or "C:/"
    const size_t end = path.find_first_of("/\\", sep + 1);
    const std::string first = path.substr(sep + 1, end == std::string::npos ? end : end - sep - 1);
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(root, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string() == first) {
            return true;
        }
    }
    return false;
}

bool can_make_file_named(const std::string &name) {
    const TempDir dir;
    { std::ofstream made(dir.file(name), std::ios::binary); }
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir.path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string() == name) {
            return true;
        }
    }
    return false;
}

std::string host_path(const std::string &path) {
    return std::filesystem::absolute(path).generic_string();
}

void make_dir(const std::string &path) {
    std::error_code ec;
    // A folder that already exists makes create_directory return false, so it also throws.
    if (!std::filesystem::create_directory(path, ec) || ec) {
        throw std::runtime_error("cannot make folder " + path);
    }
}

bool names_are_case_sensitive() {
    const TempDir dir;
    write_file(dir.file("name"), {});
    // On a case-insensitive file system "NAME" finds "name", so the result is false.
    return !std::filesystem::exists(dir.file("NAME"));
}

bool files_have_modes() {
    namespace fs = std::filesystem;
    const TempDir dir;
    write_file(dir.file("mode"), {});
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    std::error_code ec;
    fs::permissions(dir.file("mode"), mode, ec);
    // Only the permission bits are compared, so the mode must read back exactly as 0640.
    return !ec && (fs::status(dir.file("mode")).permissions() & fs::perms::all) == mode;
}

bool can_make_symlinks() {
    const TempDir dir;
    write_file(dir.file("target"), {});
    std::error_code ec;
    std::filesystem::create_symlink("target", dir.file("link"), ec);
    return !ec && std::filesystem::is_symlink(dir.file("link"));
}

void make_executable(const std::string &path) {
    namespace fs = std::filesystem;
    // Sets mode 0755.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace morvex_test
