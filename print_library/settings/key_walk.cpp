#include "print_library/settings/key_walk.h"

namespace {

// The walk itself: "Software" opened with `access`, then each level by
// `open_level` (which opens, or creates, it under its parent).
template <typename OpenLevel>
UniqueKey Walk(HKEY root, const std::vector<std::string>& levels, REGSAM access, LONG* software_status,
               OpenLevel open_level) {
  HKEY raw = nullptr;
  LONG status = RegOpenKeyExA(root, "Software", 0, access, &raw);
  if (software_status) *software_status = status;
  if (status != ERROR_SUCCESS) return UniqueKey();
  UniqueKey current(raw);
  for (const std::string& level : levels) {
    HKEY child = nullptr;
    if (open_level(current.get(), level.c_str(), &child) != ERROR_SUCCESS)
      return UniqueKey();  // closes the current level
    current = UniqueKey(child);  // the parent closes now that its child is open
  }
  return current;
}

}  // namespace

UniqueKey WalkFromSoftware(HKEY root, const std::vector<std::string>& levels, LONG* software_status) {
  return Walk(root, levels, kReadWriteAccess, software_status, [](HKEY parent, LPCSTR level, HKEY* child) {
    return RegCreateKeyExA(parent, level, 0, nullptr, 0, kReadWriteAccess, nullptr, child, nullptr);
  });
}

UniqueKey OpenFromSoftware(HKEY root, const std::vector<std::string>& levels, REGSAM access,
                           LONG* software_status) {
  return Walk(root, levels, access, software_status, [access](HKEY parent, LPCSTR level, HKEY* child) {
    return RegOpenKeyExA(parent, level, 0, access, child);
  });
}
