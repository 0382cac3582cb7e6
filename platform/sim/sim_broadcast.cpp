#include "platform/sim/control/broadcast.h"

#include <sstream>

#include "platform/sim/control/core.h"

namespace {
std::vector<sim::broadcast::Sent>& L() {
  static std::vector<sim::broadcast::Sent> log;
  return log;
}
struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { L().clear(); });
  }
} reset_hook;
}  // namespace

LRESULT SendMessageTimeoutA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
  std::ostringstream d;
  d << "msg=0x" << std::hex << msg;
  if (sim::Enter("SendMessageTimeoutA", d.str())) return 0;
  std::string text;
  if (msg == WM_DEVMODECHANGE && lparam) text = reinterpret_cast<const char*>(lparam);
  L().push_back({wnd, msg, wparam, lparam, text, flags, timeout});
  if (result) *result = 0;
  return 1;
}

namespace sim {
namespace broadcast {
const std::vector<Sent>& Log() { return L(); }
}  // namespace broadcast
}  // namespace sim
