// Simulated text conversions: the ANSI code page (Windows-1252 by default,
// a test may choose Windows-1253), UTF-8, and the length of a wide text.
// Wide texts are UTF-16, as everywhere on the platform.
#pragma once

#include "platform/sim/sim_types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

// `bytes` -1: the text and its zero. `chars` 0: the size asked, in WCHARs.
// A buffer too small: 0 and ERROR_INSUFFICIENT_BUFFER. For CP_UTF8 the flags
// are 0 or MB_ERR_INVALID_CHARS (then an invalid sequence fails with
// ERROR_NO_UNICODE_TRANSLATION; without it, each becomes U+FFFD).
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int chars);
// `chars` -1: the text and its zero. `bytes` 0: the size asked. Into the ANSI
// code page a character it lacks becomes a look-alike (its best fit, unless
// WC_NO_BEST_FIT_CHARS) or else the default character ('?' unless given),
// and *used_default tells whether the default was used. For CP_UTF8 the
// flags are 0 or WC_ERR_INVALID_CHARS and both default arguments must be
// null (ERROR_INVALID_PARAMETER otherwise); a lone surrogate becomes U+FFFD.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int chars, LPSTR out, int bytes,
                        LPCSTR default_char, LPBOOL used_default);
// The number of WCHARs before the zero (a surrogate pair counts two); 0 for null.
int lstrlenW(LPCWSTR text);
// The ANSI code page's number.
UINT GetACP(void);
