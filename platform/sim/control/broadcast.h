// Test-only controls of the simulated broadcasts: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <cstdint>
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
  std::string text;  // the text lParam points at, for WM_DEVMODECHANGE, in the ANSI code page
  UINT flags;
  UINT timeout;
  std::u16string text_w;  // the same text as sent
  bool wide;              // sent with SendMessageTimeoutW
};
const std::vector<Sent>& Log();

// A thread that has taken no message for longer than this counts as hung.
constexpr uint64_t kHungAfterMs = 5000;
// A top-level window of another program, which sends and broadcasts reach:
// it answers at once, until Freeze stops its thread taking messages (now, on
// the virtual clock). Then a send waits for it until its timeout, or, with
// SMTO_ABORTIFHUNG once it has been frozen for more than kHungAfterMs, skips
// it at once.
HWND AddReceiver();
void Freeze(HWND receiver);
// The messages a receiver answered (sent to it, or broadcast), in order.
std::vector<UINT> Received(HWND receiver);
}  // namespace broadcast
}  // namespace sim
