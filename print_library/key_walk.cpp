#include "print_library/key_walk.h"

#include <cstring>

UniqueKey WalkFromSoftware(HKEY root, const std::vector<std::string>& levels,
                           LONG* software_status) {
  HKEY raw = nullptr;
  LONG status = RegOpenKeyExA(root, "Software", 0, kReadWriteAccess, &raw);
  if (software_status) *software_status = status;
  if (status != ERROR_SUCCESS) return UniqueKey();
  UniqueKey current(raw);
  for (const std::string& level : levels) {
    HKEY child = nullptr;
    if (RegCreateKeyExA(current.get(), level.c_str(), 0, nullptr, 0, kReadWriteAccess, nullptr,
                        &child, nullptr) != ERROR_SUCCESS)
      return UniqueKey();  // closes the current level
    current = UniqueKey(child);  // the parent closes now that its child is open
  }
  return current;
}

std::string RegistryData::Text() const { return bytes.substr(0, bytes.find('\0')); }

RegistryData RegistryData::Sz(const std::string& text) {
  RegistryData d;
  d.type = REG_SZ;
  d.bytes.assign(text.c_str(), std::strlen(text.c_str()) + 1);
  return d;
}

ValueRead QueryValueData(HKEY key, const std::string& name, RegistryData* data) {
  if (data) *data = RegistryData();
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return ValueRead::Missing;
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

bool WriteValueData(HKEY key, const std::string& name, const RegistryData& data) {
  // The platform takes a zero that follows a text's bytes in the buffer for
  // part of the text; a byte after them that is not zero keeps the value
  // exactly as long as it was.
  std::string buffer = data.bytes;
  buffer.push_back('\x01');
  return RegSetValueExA(key, name.c_str(), 0, data.type, reinterpret_cast<const BYTE*>(buffer.data()),
                        static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}
