#include "platform/sim/control/broadcast.h"

#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"
#include "platform/sim/control/user.h"

namespace {
std::vector<sim::broadcast::Sent>& L() {
  static std::vector<sim::broadcast::Sent> log;
  return log;
}

// A top-level window of another program: it answers at once until its
// thread stops taking messages (frozen_at, on the virtual clock).
struct Receiver {
  HWND window;
  bool frozen = false;
  uint64_t frozen_at = 0;
  std::vector<UINT> received;  // the messages it answered, in order
};
std::vector<Receiver>& R() {
  static std::vector<Receiver> receivers;
  return receivers;
}
Receiver* Find(HWND wnd) {
  for (Receiver& r : R())
    if (r.window == wnd) return &r;
  return nullptr;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      L().clear();
      R().clear();
    });
  }
} reset_hook;

// One window's share of a send: true when it answered. A frozen window is
// waited for until the timeout, unless the caller asked to skip a hung one
// and its thread has taken no message for longer than the system allows.
bool Deliver(Receiver& r, UINT msg, UINT flags, UINT timeout) {
  if (!r.frozen) {
    r.received.push_back(msg);
    return true;
  }
  if ((flags & SMTO_ABORTIFHUNG) && sim::Now() - r.frozen_at > sim::broadcast::kHungAfterMs)
    return false;
  // Other processes run meanwhile; alone, the clock moves on.
  sim::proc::WaitUntil([] { return false; }, sim::Now() + timeout);
  return false;
}
}  // namespace

namespace {

LRESULT Send(const char* function, HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
             PDWORD_PTR result, bool wide) {
  std::ostringstream d;
  d << "msg=0x" << std::hex << msg;
  if (sim::Enter(function, d.str())) return 0;
  std::u16string text;
  if (msg == WM_DEVMODECHANGE && lparam)
    text = wide ? sim::text::Of(reinterpret_cast<LPCWSTR>(lparam))
                : sim::text::FromAnsi(reinterpret_cast<const char*>(lparam));
  L().push_back({wnd, msg, wparam, lparam, sim::text::ToAnsi(text), flags, timeout, text, wide});
  if (result) *result = 0;
  if (wnd == HWND_BROADCAST) {
    // Each top-level window in turn; the broadcast itself does not fail.
    for (size_t i = 0; i < R().size(); ++i) Deliver(R()[i], msg, flags, timeout);
    return 1;
  }
  Receiver* r = Find(wnd);
  if (r && !Deliver(*r, msg, flags, timeout)) {
    sim::SetError(ERROR_TIMEOUT);
    return 0;
  }
  return 1;
}

}  // namespace

LRESULT SendMessageTimeoutA(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
  return Send("SendMessageTimeoutA", wnd, msg, wparam, lparam, flags, timeout, result, false);
}

LRESULT SendMessageTimeoutW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout, PDWORD_PTR result) {
  if (sim::sys::WideStub("SendMessageTimeoutW")) return 0;
  return Send("SendMessageTimeoutW", wnd, msg, wparam, lparam, flags, timeout, result, true);
}

namespace sim {
namespace broadcast {
const std::vector<Sent>& Log() { return L(); }
HWND AddReceiver() {
  const RECT frame = {0, 0, 300, 200};
  HWND w = sim::user::CreateTopLevel(frame, frame);
  sim::user::SetWindowThread(w, -1);
  R().push_back({w});
  return w;
}
std::vector<UINT> Received(HWND receiver) {
  const Receiver* r = Find(receiver);
  return r ? r->received : std::vector<UINT>();
}
void Freeze(HWND receiver) {
  if (Receiver* r = Find(receiver)) {
    r->frozen = true;
    r->frozen_at = sim::Now();
  }
}
}  // namespace broadcast
}  // namespace sim
