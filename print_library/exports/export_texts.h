// The texts of the exports' arguments and results in the library's own form.
// Every text export has two entries: the ANSI one, whose texts are in the
// system's code page, and the Unicode one (named with a W), whose texts are
// UTF-16. Inside, a text has one form whichever entry brought it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win.h"

// An argument's text, untrimmed; a null pointer is an empty text.
std::string ArgumentText(LPCSTR text);
std::string ArgumentText(LPCWSTR text);
// At most `limit` characters of it (bytes of an ANSI text, 16-bit units of a
// Unicode one): what a fixed buffer of `limit` + 1 holds.
std::string ArgumentText(LPCSTR text, size_t limit);
std::string ArgumentText(LPCWSTR text, size_t limit);

// A result copied into a caller's buffer whose size the export is not told:
// the text and its terminating zero, nothing more. A null buffer gets nothing.
void CopyResult(LPSTR buffer, const std::string& text);
void CopyResult(LPWSTR buffer, const std::string& text);
