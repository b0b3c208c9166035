// blkcheck: checks a protected program's file without running it.
//   blkcheck FILE [/c=crc32|chksum8|chksum32]
//   blkcheck --recursive FILE|FOLDER... [/c=...]
//   blkcheck --mark FILE...
// Exit codes: 0 unchanged, 1 changed, 2 no record or bad usage, 3 the
// verdict was reached but blkcheck's own file failed its check.
#include <cstdio>

#include "blkcheck/args.h"
#include "blkcheck/mark_query.h"
#include "blkcheck/settings.h"
#include "blkcheck/tree_check.h"
#include "blkcheck/verify.h"
#include "common/self_check.h"
#include "host/tools/mapping_guard.h"
#include "morvex.h"
// Defines the signature array of blkcheck itself; after morvex.h, in this
// file only.
#include "blkcheck/blkcheck_sig.h"
// The function the header names and the build brands with: the tool links
// all three, so its mark names the one it is protected with.
MORVEX_CHECK_FUNCTION(crc32);

int main(int argc, char **argv) {
    const int self = morvex_common::check_self(argc, argv);
    blkcheck::Settings settings;
    const int parsed = blkcheck::parse_args(argc, argv, settings);
    if (parsed != blkcheck::kGoOn) {
        return parsed;
    }
    // The file is read through mappings where a file shortened under them
    // can be survived; elsewhere it is read.
    (void)mapping_guard::install();
    const int verdict = settings.mark        ? blkcheck::print_marks(settings.names)
                        : settings.recursive ? blkcheck::check_tree(settings)
                                             : blkcheck::check_file(settings);
    return morvex_common::after_self_check(self, verdict);
}
