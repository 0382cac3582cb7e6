// Text arguments of the exports: a null pointer is an empty text, and leading
// then trailing white space (space, tab, LF, VT, FF, CR) is removed.
#pragma once

#include <string>

// The white space that trimming removes and that number reading skips:
// space, tab, LF, VT, FF, CR.
bool IsWhiteSpace(char c);
// The trimmed text of an export's argument.
std::string TrimmedArg(const char* text);
// The same rule for a text already held.
std::string TrimText(const std::string& text);
// A null pointer as an empty text, untrimmed (address lists).
std::string ArgText(const char* text);
