// "blkcheck --recursive": the files named, checked in full, and the
// protected files of the folders named (common/tree_rule.h), one report each
// in the order of the names and of the sorted walk, then the summary.
#ifndef MORVEX_BLKCHECK_TREE_CHECK_H
#define MORVEX_BLKCHECK_TREE_CHECK_H

#include "blkcheck/settings.h"

namespace blkcheck {

// Returns the highest exit code over the files; 2 when no file was checked.
int check_tree(const Settings &settings);

}  // namespace blkcheck

#endif
