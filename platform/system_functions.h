// Functions of the system that a binary finds by name at run time instead of
// importing them. Windows 95/98 lack some of the Unicode ("W") functions and
// have most of the others only as stubs that fail with
// ERROR_CALL_NOT_IMPLEMENTED; NT 4.0 lacks some of Windows 2000's. A binary
// that imported them would not load there at all: it looks them up, and
// takes its ANSI way where one is missing or the system is of the 95/98 family.
#pragma once

#include "platform/win.h"

// The function of that name in a library the binary has loaded already (one
// it imports from), or null.
template <typename Fn>
Fn SystemFunction(const char* library, const char* name) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The same into a table's slot.
template <typename Fn>
void BindSystemFunction(const char* library, const char* name, Fn* slot) {
  *slot = SystemFunction<Fn>(library, name);
}

// Whether the system's Unicode functions are to be used: on the NT family
// (any answer of GetVersionExA but the 95/98 family's, a failed one included).
inline bool UnicodeSystem() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return true;
  return info.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS;
}
