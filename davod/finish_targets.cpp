/*
 * Picks the files the finishing step takes and visits them. classify_target reads the first 64
 * bytes of a file and keeps only ELF executables, ELF shared objects and PE images. It then scans
 * the whole file for the module's mark, and a mark that names a function or a check code makes the
 * file marked. walk_tree recurses through sorted folder listings, passing each file's display name
 * and host path to one callback and each unlistable folder's name to another. Nothing here opens a
 * file for writing.
 */
#include "davod/finish_targets.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/tools/folder_list.h"
#include "morvex.h"

namespace {

// This covers the ELF type field at bytes 16–17 and the PE header offset at 0x3c–0x3f; a short
// read makes n smaller, and the size tests below reject it.
constexpr size_t kHead = 64;
constexpr uint16_t kElfExecutable = 2;
constexpr uint16_t kElfShared = 3;
constexpr size_t kPeOffsetField = 0x3c;

// A linked module: an ELF executable or shared object (not an object file),
// or a PE image.
bool linked_module(FILE *f, const unsigned char *head, size_t n) {
    if (n >= 18 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        // head[5] is the ELF data encoding: 2 means big-endian, and any other value is read as
        // little-endian. For example, bytes 16,17 = 03,00 read little-endian give type 3, a shared
        // object.
        const bool big = head[5] == 2;
        const auto type =
            static_cast<uint16_t>(big ? (head[16] << 8) | head[17] : (head[17] << 8) | head[16]);
        return type == kElfExecutable || type == kElfShared;
    }
    if (n >= kPeOffsetField + 4 && head[0] == 'M' && head[1] == 'Z') {
        // This is the little-endian file offset of the PE header. The fseek below leaves the
        // stream there, so the caller must rewind before reading again.
        const uint32_t at = uint32_t{head[kPeOffsetField]} | (uint32_t{head[kPeOffsetField + 1]} << 8) |
                            (uint32_t{head[kPeOffsetField + 2]} << 16) |
                            (uint32_t{head[kPeOffsetField + 3]} << 24);
        unsigned char pe[4] = {};
        return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 &&
               std::fread(pe, 1, sizeof pe, f) == sizeof pe && pe[0] == 'P' && pe[1] == 'E' &&
               pe[2] == 0 && pe[3] == 0;
    }
    return false;
}

std::string joined(const std::string &folder, const std::string &entry) {
    const bool ends_in_separator =
        !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return ends_in_separator ? folder + entry : folder + "/" + entry;
}

}  // namespace

TargetKind classify_target(const std::string &path, morvex_common::ModuleMark &mark) {
    mark = {};
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return TargetKind::unreadable;
    }
    unsigned char head[kHead] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    TargetKind kind = TargetKind::not_protected;
    if (linked_module(f, head, n)) {
        const int32_t length = blk_fsize(f);
        if (length < 0) {
            kind = TargetKind::not_protected;  // 2 GiB or more: no record fits
        } else if (std::fseek(f, 0, SEEK_SET) != 0 ||
                   !morvex_common::scan_module_mark(f, length, mark)) {
            kind = TargetKind::unreadable;
        } else if ((mark.chosen | mark.linked) != 0 || mark.check_code) {
            kind = TargetKind::marked;
        }
    }
    std::fclose(f);
    return kind;
}

void walk_tree(const std::string &name, const std::string &path,
               const std::function<void(const std::string &, const std::string &)> &file,
               const std::function<void(const std::string &)> &folder_error) {
    std::vector<folder_list::Entry> entries;
    // A folder that cannot be listed is reported once and skipped; the rest of the walk still
    // runs.
    if (!folder_list::list(path, entries)) {
        folder_error(name);
        return;
    }
    // Any entry that is neither a file nor a folder is skipped. The display name and the host path
    // are joined separately, so the name keeps the form it was given in.
    for (const folder_list::Entry &e : entries) {
        if (e.kind == folder_list::Kind::file) {
            file(joined(name, e.name), joined(path, e.name));
        } else if (e.kind == folder_list::Kind::folder) {
            walk_tree(joined(name, e.name), joined(path, e.name), file, folder_error);
        }
    }
}
