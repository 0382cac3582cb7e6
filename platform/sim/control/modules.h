// Test-only controls of the simulated libraries' exports: a system that
// lacks a function (NT 4.0 has no ConvertSidToStringSidA, the 95/98 family's
// spooler no Unicode functions), so that a program's way around it is tried.
#pragma once

#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_modules.h"

namespace sim {
namespace modules {

// GetProcAddress finds no function of this name in the library (until the reset).
void Remove(const std::string& library, const std::string& function);

}  // namespace modules
}  // namespace sim
