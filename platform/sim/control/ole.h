// Test-only controls of the simulated COM and OLE: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_ole.h"

namespace sim {
namespace ole {
// Current initialisation depth of the calling thread (COM, and OLE on top of it).
int ComDepth();
int OleDepth();
// The platform family GetVersionExA reports (VER_PLATFORM_WIN32_NT by default).
void SetPlatform(DWORD platform_id);
// Strings allocated with SysAllocString and not yet freed.
int LiveStrings();
// Runs inside every CoUninitialize, before it takes effect.
void OnUninitialize(std::function<void()> hook);
// The ANSI text of a wide one, as the code page gives it (best fit, else '?').
std::string Narrow(const OLECHAR* text);
}  // namespace ole
}  // namespace sim
