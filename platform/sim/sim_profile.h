// Simulated user profile (win.ini): sections of keys with text values, read
// and written the way GetProfileStringA and WriteProfileStringA do. As on
// the NT family, the sections the system keeps in the registry ("windows",
// "devices", "PrinterPorts" and the like) hold UTF-16 texts; any other
// section lives in the ANSI file, so what is written there passes through the
// ANSI code page (a character it lacks becomes its best fit or '?'), also
// through the wide functions.
#pragma once

#include "platform/sim/sim_types.h"

// With a null key: all key names of the section, each ending in a zero byte,
// the list ending in a second one.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size);
// A null text deletes the key; a null key deletes the section.
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text);
// The same in WCHARs.
DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_text, LPWSTR buffer, DWORD size);
BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR text);
