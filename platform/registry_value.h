// A registry value as stored (its type and its bytes) and its text: the one
// way every deliverable reads a value, and writes one back byte for byte.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/win.h"

struct RegistryData {
  DWORD type = REG_NONE;
  std::string bytes;
  bool operator==(const RegistryData& o) const { return type == o.type && bytes == o.bytes; }
  bool operator!=(const RegistryData& o) const { return !(*this == o); }
  // The data up to the first zero byte, whatever the type.
  std::string Text() const { return bytes.substr(0, bytes.find('\0')); }
  // A REG_SZ value holding `text` (up to its first zero byte) and one zero byte.
  static RegistryData Sz(const std::string& text) {
    RegistryData d;
    d.type = REG_SZ;
    d.bytes.assign(text.c_str(), std::strlen(text.c_str()) + 1);
    return d;
  }
};

// Whether a value exists and, when it does, whether its data could be fetched.
enum class ValueRead { Missing, Read, Unreadable };

// The size is asked first, then the data fetched into a buffer of that size.
// `size_status` (optional) receives the result of the size query: why a value
// is Missing.
inline ValueRead QueryValueData(HKEY key, const std::string& name, RegistryData* data,
                                LONG* size_status = nullptr) {
  if (data) *data = RegistryData();
  DWORD type = 0;
  DWORD size = 0;
  const LONG sized = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (size_status) *size_status = sized;
  if (sized != ERROR_SUCCESS) return ValueRead::Missing;
  // One spare byte so a zero-sized answer still has a buffer.
  std::vector<BYTE> buffer(static_cast<size_t>(size) + 1, 0);
  DWORD got = size;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, buffer.data(), &got) != ERROR_SUCCESS)
    return ValueRead::Unreadable;
  if (got > size) got = size;
  if (data) {
    data->type = type;
    data->bytes.assign(reinterpret_cast<const char*>(buffer.data()), got);
  }
  return ValueRead::Read;
}

// Writes the value with exactly this type and these bytes: true when the
// registry took it.
inline bool WriteValueData(HKEY key, const std::string& name, const RegistryData& data) {
  // The platform takes a zero that follows a text's bytes in the buffer for
  // part of the text; a byte after them that is not zero keeps the value
  // exactly as long as it was.
  std::string buffer = data.bytes;
  buffer.push_back('\x01');
  return RegSetValueExA(key, name.c_str(), 0, data.type, reinterpret_cast<const BYTE*>(buffer.data()),
                        static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}
