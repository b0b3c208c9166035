#include "davod/target_scan.h"

#include "davod/target_names.h"
#include "morvex.h"

namespace {

// The mark alone, from the start of stream's file.
bool read_mark(FILE *stream, morvex_common::ModuleMark &mark) {
    return std::fseek(stream, 0, SEEK_SET) == 0 &&
           morvex_common::scan_module_mark(stream, blk_fsize(stream), mark);
}

}  // namespace

TargetScan scan_target(const Settings &settings, FILE *stream, bool search) {
    TargetScan scan;
    if (search && stream != nullptr) {
        morvex_common::MarkScanner marks;
        scan.search = search_target(settings, stream, &marks, &scan.mark_read);
        if (scan.mark_read) {
            scan.mark = marks.mark();
            return scan;
        }
    } else if (search) {
        scan.search = search_target(settings, nullptr);
    }
    // No search, one that could not see the whole file, or a target that
    // cannot be updated but may be read.
    if (stream != nullptr) {
        scan.mark_read = read_mark(stream, scan.mark);
        return scan;
    }
    FILE *reading = open_target(settings.target_path, "rb");
    if (reading != nullptr) {
        scan.mark_read = read_mark(reading, scan.mark);
        std::fclose(reading);
    }
    return scan;
}
