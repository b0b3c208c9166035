// In-place edits of NUL-terminated text; blanks here are ' ' and '\t'.
#ifndef MORVEX_HDRGEN_TEXT_TRIM_H
#define MORVEX_HDRGEN_TEXT_TRIM_H

namespace hdrgen {

// Ends the text after its last character that is not a blank; returns str.
char *trim(char *str);
// Moves the text after its leading blanks to the start; returns str.
char *ltrim(char *str);
// trim, then ltrim; returns str.
char *alltrim(char *str);
// Removes the character at str, moving the rest (terminator included) left.
void delete_ch(char *str);

}  // namespace hdrgen

#endif
