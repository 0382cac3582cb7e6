// Simulated user profile (win.ini): sections of keys with text values, read
// and written the way GetProfileStringA and WriteProfileStringA do.
#pragma once

#include "platform/sim/sim_types.h"

// With a null key: all key names of the section, each ending in a zero byte,
// the list ending in a second one.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size);
// A null text deletes the key; a null key deletes the section.
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text);
