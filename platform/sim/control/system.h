// Test-only controls of the simulated system services: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_system.h"

namespace sim {
namespace sys {
// The system's text for a code (a few common codes are known from the start).
void SetMessageText(DWORD code, const std::string& text);
// Language identifiers that FormatMessageA was asked for, in order.
const std::vector<DWORD>& MessageLanguages();
// Renames the user the current process runs as (sim::users has the users).
void SetUserName(const sim::text::Text& name);
// The name GetUserNameA gives, read without a call of it.
std::string CurrentUserName();
// Make GetUserNameA fail with this error (0: succeed again).
void FailUserName(DWORD error);
// Runs inside every GetUserNameA, before its answer.
void OnUserName(std::function<void()> hook);
// A fresh module handle for a library a test pretends to load (its path in
// the ANSI code page, or in UTF-16).
HMODULE NewModule(const sim::text::Text& path);

// The system GetVersionExA reports: the NT family, 5.1 build 2600, after a
// reset. 4.0 (build 1381) is NT 4.0, which knows no per-user printer
// defaults; VER_PLATFORM_WIN32_WINDOWS is the 95/98 family, whose wide
// functions are stubs.
void SetVersion(DWORD platform_id, DWORD major, DWORD minor, DWORD build);
DWORD PlatformId();
DWORD MajorVersion();
DWORD MinorVersion();
DWORD BuildNumber();
// For the simulation's wide functions: on the 95/98 family they are stubs,
// which give nothing and fail with ERROR_CALL_NOT_IMPLEMENTED (set as the
// last error); this says so, logs the call and sets the error. False on the
// NT family.
bool WideStub(const char* function);
}  // namespace sys
}  // namespace sim
