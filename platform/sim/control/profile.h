// Test-only controls of the simulated profile: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_profile.h"

namespace sim {
namespace profile {
void Set(const std::string& section, const std::string& key, const std::string& text);
void Remove(const std::string& section, const std::string& key);
bool Has(const std::string& section, const std::string& key);
// The key's text; empty when missing.
std::string Get(const std::string& section, const std::string& key);
}  // namespace profile
}  // namespace sim
