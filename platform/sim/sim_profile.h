// Simulated user profile (win.ini): sections of keys with text values, read
// and written the way GetProfileStringA and WriteProfileStringA do.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_types.h"

// With a null key: all key names of the section, each ending in a zero byte,
// the list ending in a second one.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size);
// A null text deletes the key; a null key deletes the section.
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text);

namespace sim {
namespace profile {
void Set(const std::string& section, const std::string& key, const std::string& text);
void Remove(const std::string& section, const std::string& key);
bool Has(const std::string& section, const std::string& key);
// The key's text; empty when missing.
std::string Get(const std::string& section, const std::string& key);
// Key names of a section in the order they were first written.
std::vector<std::string> Keys(const std::string& section);
}  // namespace profile
}  // namespace sim
