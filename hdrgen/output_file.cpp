#include "hdrgen/output_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/tools/dos_names.h"

namespace hdrgen {
namespace fs = std::filesystem;
namespace {

constexpr int kTempAttempts = 100;

// The file that writing to path would change: a symbolic link's target.
std::string written_file(const std::string &path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path target = fs::canonical(path, ec);
        if (!ec) {
            return target.string();
        }
    }
    return path;
}

// An existing target must be a file that may be written, as it would be for
// opening it in place; opening it for update neither creates nor changes it.
bool writable_if_present(const std::string &path) {
    if (!dos_names::exists(path.c_str())) {
        return true;
    }
    FILE *f = dos_names::open(path.c_str(), "r+");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const char *name) {
    const std::optional<std::string> resolved = dos_names::resolve(name);
    if (!resolved) {
        return false;
    }
    target_ = written_file(*resolved);
    if (!writable_if_present(target_)) {
        return false;
    }
    const fs::path target(target_);
    for (int n = 0; n < kTempAttempts; ++n) {
        fs::path temp = target;
        temp += ".tmp" + std::to_string(n);
        errno = 0;
        // "x": never reuse a file that already exists.
        td_ = dos_names::open(temp.string().c_str(), "wx");
        if (td_ != nullptr) {
            temp_ = temp.string();
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return false;
}

bool OutputFile::commit() {
    // hdrgen commits only a file it opened; a second commit finds none.
    if (td_ == nullptr) {
        return false;
    }
    bool ok = std::ferror(td_) == 0;
    if (std::fclose(td_) != 0) {
        ok = false;
    }
    td_ = nullptr;
    std::error_code ec;
    if (ok) {
        // Keep the permissions of the file being replaced.
        const fs::file_status old = fs::status(target_, ec);
        if (!ec && fs::exists(old)) {
            fs::permissions(temp_, old.permissions(), ec);
        }
        fs::rename(temp_, target_, ec);
        ok = !ec;
    }
    if (ok) {
        temp_.clear();
    } else {
        discard();
    }
    return ok;
}

void OutputFile::discard() {
    if (td_ != nullptr) {
        std::fclose(td_);
        td_ = nullptr;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace hdrgen
