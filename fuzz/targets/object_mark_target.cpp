// The tree rule's target: what an object's headers say about its mark, the
// exact-fit scan and the role of the file in a walk.  Input: the exact-fit
// scan's read size (1 byte, 0 for the default), then the file.
//
// Whatever the headers claim, the reading must not fail on a whole file nor
// read outside it (the sanitizers see that); a note it reports must be a
// note of ours somewhere in the file; the exact-fit scan must agree with a
// direct reading of every position; and the role must follow from these.
#include <cstdio>
#include <vector>

#include "common/exact_fit_scan.h"
#include "common/object_mark.h"
#include "common/tree_rule.h"
#include "failure.h"
#include "fuzz_input.h"
#include "scratch.h"
#include "targets.h"

namespace morvex_fuzz {
namespace {

using morvex_common::ModuleMark;
using morvex_common::ObjectFormat;
using morvex_common::TreeRole;

uint32_t le32(const std::vector<unsigned char> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool direct_exact_fit(const std::vector<unsigned char> &file) {
    for (size_t p = 256; p + 16 <= file.size(); ++p) {
        if (le32(file, p + 8) == p && uint64_t{le32(file, p + 4)} + 1 == file.size()) {
            return true;
        }
    }
    return false;
}

// Every note of ours at any byte offset.
ModuleMark direct_mark(const std::vector<unsigned char> &file) {
    ModuleMark mark;
    for (size_t p = 0; p + morvex_common::kMarkNoteSize <= file.size(); ++p) {
        (void)morvex_common::read_mark_note(file.data() + p, mark);
    }
    return mark;
}

bool within(const ModuleMark &part, const ModuleMark &whole) {
    return (part.chosen & ~whole.chosen) == 0 && (part.linked & ~whole.linked) == 0 &&
           (!part.check_code || whole.check_code);
}

}  // namespace

const char *object_mark_one(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t chunk_byte = in.byte();
    const std::vector<unsigned char> file = in.rest();
    const std::string path = scratch_path("object");
    if (!put_file(path, file)) {
        return failure("cannot write the scratch file %s", path.c_str());
    }
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return failure("cannot open the scratch file %s", path.c_str());
    }
    const auto length = static_cast<int64_t>(file.size());
    morvex_common::ObjectMark object;
    const bool object_ok = morvex_common::read_object_mark(f, length, object);
    bool fits = false;
    const bool fit_ok = file.size() < 2 ||
                        (fseek(f, 0, SEEK_SET) == 0 &&
                         morvex_common::scan_exact_fit(f, static_cast<int32_t>(length), fits,
                                                       chunk_byte == 0 ? 256 * 1024 : chunk_byte));
    morvex_common::TreeMember member;
    const bool member_ok = morvex_common::classify_tree_member(f, length, member);
    fclose(f);
    if (!object_ok || !fit_ok || !member_ok) {
        return failure("%zu bytes: a read of the whole file failed", file.size());
    }
    if (object.format == ObjectFormat::kOther && (object.module || object.marked())) {
        return failure("%zu bytes: no ELF or PE file, yet a module or marked", file.size());
    }
    if (!within(object.mark, direct_mark(file))) {
        return failure("%zu bytes: a note reported that the file does not hold", file.size());
    }
    const bool want_fit = direct_exact_fit(file);
    if (file.size() >= 2 && fits != want_fit) {
        return failure("%zu bytes, read size %u: exact fit %d, expected %d", file.size(),
                       static_cast<unsigned>(chunk_byte), static_cast<int>(fits),
                       static_cast<int>(want_fit));
    }
    const bool marked_module =
        object.format != ObjectFormat::kOther && object.module && object.marked();
    TreeRole want = TreeRole::kSkip;
    if (marked_module) {
        want = TreeRole::kMarkedModule;
    } else if (object.format != ObjectFormat::kElf && want_fit) {
        want = TreeRole::kExactFit;
    }
    if (member.role != want) {
        return failure("%zu bytes: role %d, expected %d", file.size(),
                       static_cast<int>(member.role), static_cast<int>(want));
    }
    return nullptr;
}

}  // namespace morvex_fuzz
