// Fixed-size character fields: bounded copies and ASCII case changes.
#ifndef MORVEX_DAVOD_TEXT_FIELDS_H
#define MORVEX_DAVOD_TEXT_FIELDS_H

#include <cstddef>

// Copies at most size - 1 characters of src into dst and terminates it.
void copy_field(char *dst, size_t size, const char *src);

// Upper-cases (lower-cases) the ASCII letters of a terminated text in place;
// other bytes stay as they are.
void upper_ascii(char *text);
void lower_ascii(char *text);

// True when the first characters of text equal name, ASCII letters compared
// without regard to case.
bool starts_with_ignore_case(const char *text, const char *name);

#endif
