// blkcheck: checks a protected program's file without running it.
//   blkcheck FILE [/c=crc32|chksum8|chksum32]
// Exit codes: 0 unchanged, 1 changed, 2 no record or bad usage, 3 the
// verdict was reached but blkcheck's own file failed its check.
#include <cstdio>

#include "args.h"
#include "morvex.h"
#include "settings.h"
#include "verify.h"
// Defines the signature array of blkcheck itself; after morvex.h, in this
// file only.
#include "blkcheck_sig.h"

int main(int argc, char **argv) {
    const int self = morvex(blk_self_path(argc > 0 ? argv[0] : ""), 8000);
    if (self != 0) {
        printf("Warning, changes detected to myself (%s).\n", get_blk_err_msg(self));
    }
    blkcheck::Settings settings;
    const int parsed = blkcheck::parse_args(argc, argv, settings);
    if (parsed != blkcheck::kGoOn) {
        return parsed;
    }
    const int verdict = blkcheck::check_file(settings);
    return self != 0 ? 3 : verdict;
}
