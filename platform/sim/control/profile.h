// Test-only controls of the simulated profile: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_profile.h"

namespace sim {
namespace profile {
using sim::text::Text;
// Texts in the ANSI code page (std::string) or in UTF-16 (std::u16string),
// kept as WriteProfileStringW would keep them.
void Set(const Text& section, const Text& key, const Text& text);
void Remove(const Text& section, const Text& key);
bool Has(const Text& section, const Text& key);
// The key's text, as GetProfileStringA gives it or as kept; empty when missing.
std::string Get(const Text& section, const Text& key);
std::u16string GetW(const Text& section, const Text& key);
}  // namespace profile
}  // namespace sim
