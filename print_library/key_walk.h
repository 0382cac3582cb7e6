// The library's registry idioms. The walk shared by the page-setup store, the
// version check and the request journal: open "Software" under a root with
// read and write access, then open or create each further level, closing each
// parent as soon as its child is open. And a value as stored, read and
// written back byte for byte.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"
#include "platform/owners.h"

constexpr REGSAM kReadWriteAccess = KEY_READ | KEY_WRITE;

// The key at the end of the walk, or an empty owner. `software_status`
// (optional) receives the result of opening "Software".
UniqueKey WalkFromSoftware(HKEY root, const std::vector<std::string>& levels,
                           LONG* software_status = nullptr);

// A registry value as stored: its type and its data, byte for byte.
struct RegistryData {
  DWORD type = REG_NONE;
  std::string bytes;
  bool operator==(const RegistryData& o) const { return type == o.type && bytes == o.bytes; }
  bool operator!=(const RegistryData& o) const { return !(*this == o); }
  // The data up to the first zero byte, whatever the type.
  std::string Text() const;
  // A REG_SZ value holding `text` (up to its first zero byte) and one zero byte.
  static RegistryData Sz(const std::string& text);
};

// Whether a value exists and, when it does, whether its data could be fetched.
enum class ValueRead { Missing, Read, Unreadable };
ValueRead QueryValueData(HKEY key, const std::string& name, RegistryData* data);

// Writes the value with exactly this type and these bytes: true when the
// registry took it.
bool WriteValueData(HKEY key, const std::string& name, const RegistryData& data);
