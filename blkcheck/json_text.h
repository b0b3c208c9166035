// JSON strings for blkcheck's machine-readable lines.
//
// File names are bytes, not always UTF-8.  Valid UTF-8 is written as it is
// (quotes, backslashes and control characters escaped); each byte that is not
// part of a valid sequence is written as the escape \udcXX, XX its value
// (0x80 to 0xFF): the lone low surrogate by which file names that are not
// UTF-8 are commonly carried through Unicode text, so that a reader can get
// the exact bytes back (Python: os.fsencode(json.loads(line)["path"])).
#ifndef MORVEX_BLKCHECK_JSON_TEXT_H
#define MORVEX_BLKCHECK_JSON_TEXT_H

#include <string>
#include <string_view>

namespace blkcheck {

// text as a JSON string, quotes included.
std::string json_string(std::string_view text);

}  // namespace blkcheck

#endif
