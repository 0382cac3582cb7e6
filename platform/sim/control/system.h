// Test-only controls of the simulated system services: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_system.h"

namespace sim {
namespace sys {
// The system's text for a code (a few common codes are known from the start).
void SetMessageText(DWORD code, const std::string& text);
// Language identifiers that FormatMessageA was asked for, in order.
const std::vector<DWORD>& MessageLanguages();
void SetUserName(const std::string& name);
// The name GetUserNameA gives, read without a call of it.
std::string CurrentUserName();
// Make GetUserNameA fail with this error (0: succeed again).
void FailUserName(DWORD error);
// Runs inside every GetUserNameA, before its answer.
void OnUserName(std::function<void()> hook);
// A fresh module handle for a library a test pretends to load.
HMODULE NewModule(const std::string& path);
}  // namespace sys
}  // namespace sim
