#include "print_library/settings/key_walk.h"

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

UniqueKey OpenFromSoftware(HKEY root, const std::vector<std::string>& levels, REGSAM access,
                           LONG* software_status) {
  HKEY raw = nullptr;
  LONG status = RegOpenKeyExA(root, "Software", 0, access, &raw);
  if (software_status) *software_status = status;
  if (status != ERROR_SUCCESS) return UniqueKey();
  UniqueKey current(raw);
  for (const std::string& level : levels) {
    HKEY child = nullptr;
    if (RegOpenKeyExA(current.get(), level.c_str(), 0, access, &child) != ERROR_SUCCESS)
      return UniqueKey();
    current = UniqueKey(child);
  }
  return current;
}
