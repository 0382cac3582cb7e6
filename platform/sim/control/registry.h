// Test-only controls of the simulated registry: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_registry.h"

namespace sim {
namespace reg {

// Paths are backslash-separated below a root, e.g. "Software\\Microsoft".
// Names compare without regard to letter case, as on Windows.
void CreateKey(HKEY root, const std::string& path, bool is_volatile = false);
bool KeyExists(HKEY root, const std::string& path);
bool IsVolatile(HKEY root, const std::string& path);
void DeleteKey(HKEY root, const std::string& path);
// Access bits that opening (or creating) this key must not ask for.
void DenyAccess(HKEY root, const std::string& path, REGSAM denied);
// Refuse creating sub-keys under this key (an existing sub-key still opens).
void DenyCreate(HKEY root, const std::string& path);

void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes);
// A REG_SZ text with its terminating zero.
void SetText(HKEY root, const std::string& path, const std::string& name, const std::string& text);
bool HasValue(HKEY root, const std::string& path, const std::string& name);
// Removes a value, as another program (or the user) may at any time.
void DeleteValue(HKEY root, const std::string& path, const std::string& name);
DWORD ValueType(HKEY root, const std::string& path, const std::string& name);
// Raw data bytes of a value; empty when missing.
std::string ValueBytes(HKEY root, const std::string& path, const std::string& name);
std::vector<std::string> ValueNames(HKEY root, const std::string& path);

}  // namespace reg
}  // namespace sim
