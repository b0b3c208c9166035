/*
 * Gives a tree file its role. Its headers are read first, and only a file that is neither ELF nor
 * a marked module is scanned in full for a window that fits exactly.
 */
#include "common/tree_rule.h"

#include "common/exact_fit_scan.h"
#include "lib/record_layout.h"
#include "morvex.h"

namespace morvex_common {

bool classify_tree_member(FILE *f, int64_t length, TreeMember &out) {
    out = TreeMember{};
    if (!read_object_mark(f, length, out.object)) {
        return false;
    }
    const ObjectMark &object = out.object;
    if (object.module && object.marked() && object.format != ObjectFormat::kOther) {
        out.role = TreeRole::kMarkedModule;
        return true;
    }
    // ELF files stop at their headers. Files over INT32_MAX bytes, or too short for a record at
    // kMinRecordOffset, stay kSkip without a scan.
    if (object.format == ObjectFormat::kElf || length > INT32_MAX ||
        length < blk_layout::kMinRecordOffset + BLK_RECORD_SIZE) {
        return true;
    }
    bool fits = false;
    // Reading the headers moved the stream, so it is rewound to offset 0 before the scan.
    if (std::fseek(f, 0, SEEK_SET) != 0 || !scan_exact_fit(f, static_cast<int32_t>(length), fits)) {
        return false;
    }
    out.role = fits ? TreeRole::kExactFit : TreeRole::kSkip;
    return true;
}

}  // namespace morvex_common
