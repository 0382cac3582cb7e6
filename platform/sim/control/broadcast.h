// Test-only controls of the simulated broadcasts: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_broadcast.h"

namespace sim {
namespace broadcast {
struct Sent {
  HWND target;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
  std::string text;  // the text lParam points at, for WM_DEVMODECHANGE
  UINT flags;
  UINT timeout;
};
const std::vector<Sent>& Log();
}  // namespace broadcast
}  // namespace sim
