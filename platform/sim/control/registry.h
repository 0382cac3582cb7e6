// Test-only controls of the simulated registry: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_registry.h"

namespace sim {
namespace reg {

using sim::text::Text;

// Paths are backslash-separated below a root, e.g. "Software\\Microsoft".
// Names compare without regard to letter case, as on Windows. Paths and
// names are in the ANSI code page (std::string) or in UTF-16 (std::u16string).
void CreateKey(HKEY root, const Text& path, bool is_volatile = false);
bool KeyExists(HKEY root, const Text& path);
bool IsVolatile(HKEY root, const Text& path);
void DeleteKey(HKEY root, const Text& path);
// Access bits that opening (or creating) this key must not ask for.
void DenyAccess(HKEY root, const Text& path, REGSAM denied);
// Refuse creating sub-keys under this key (an existing sub-key still opens).
void DenyCreate(HKEY root, const Text& path);

// A value as RegSetValueExA would take these bytes (the data of a text type
// in the ANSI code page, kept in UTF-16).
void SetValue(HKEY root, const Text& path, const Text& name, DWORD type, const std::string& bytes);
// A value with exactly these bytes as the registry keeps them (the data of a
// text type in UTF-16, as RegSetValueExW takes it).
void SetStoredValue(HKEY root, const Text& path, const Text& name, DWORD type, const std::string& bytes);
// A REG_SZ text with its terminating zero.
void SetText(HKEY root, const Text& path, const Text& name, const Text& text);
bool HasValue(HKEY root, const Text& path, const Text& name);
// Removes a value, as another program (or the user) may at any time.
void DeleteValue(HKEY root, const Text& path, const Text& name);
DWORD ValueType(HKEY root, const Text& path, const Text& name);
// A value's data as RegQueryValueExA gives it (a text in the ANSI code page);
// empty when missing.
std::string ValueBytes(HKEY root, const Text& path, const Text& name);
// A value's data as the registry keeps it and RegQueryValueExW gives it.
std::string StoredBytes(HKEY root, const Text& path, const Text& name);
// A text value's text in UTF-16, up to its first zero; empty when missing.
std::u16string TextW(HKEY root, const Text& path, const Text& name);
// The names of a key's values, in the ANSI code page or as kept.
std::vector<std::string> ValueNames(HKEY root, const Text& path);
std::vector<std::u16string> ValueNamesW(HKEY root, const Text& path);

}  // namespace reg
}  // namespace sim
