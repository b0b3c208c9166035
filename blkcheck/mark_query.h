// "blkcheck --mark FILE...": which files carry a module's mark, and the
// block check function it names.  Packaging tools use it to pick the
// protected modules of a tree without knowing the mark's format.
#ifndef MORVEX_BLKCHECK_MARK_QUERY_H
#define MORVEX_BLKCHECK_MARK_QUERY_H

#include <string>
#include <vector>

namespace blkcheck {

// Prints one line per name: "NAME: marked (FUNCTION)." (several functions
// joined by " or " when the mark does not settle on one), or "NAME: carries
// no mark.", or a one-line error.  Returns 0 when every file carries a mark,
// else 1, or 2 after an error.
int print_marks(const std::vector<std::string> &names);

}  // namespace blkcheck

#endif
