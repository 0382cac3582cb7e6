/*
 * Answers window calls from one shared User object: a map from handle to Window, the foreground
 * and active windows, and the logs of boxes, beeps and sleeps that tests read. Many platform calls
 * first report to sim::Enter, and some give their failure value when it returns nonzero. The
 * functions in sim::user set the scene and read the results without reporting. EnableWindow and
 * the message boxes change a window through the message loop, on the thread that owns it. A
 * message box does not wait for input: it runs one queued action, if there is one, and then closes
 * with IDOK.
 */
#include "platform/sim/control/user.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_msgloop.h"

namespace {

struct Window {
  RECT frame{};
  // In screen coordinates, like the frame: ClientToScreen simply adds its left and top.
  RECT client{};
  HWND owner = nullptr;  // a child window's parent, a top-level window's owner
  // Null while no popup is up; GetLastActivePopup then answers with the window itself.
  HWND last_popup = nullptr;
  bool enabled = true;
  bool child = false;
  LONG style = 0;  // a child window's
  int id = 0;      // a child window's
  int thread = 0;  // the thread that made it; -1 another program's
};

struct User {
  RECT screen{0, 0, 1024, 768};
  HWND desktop = nullptr;
  std::map<HWND, Window> windows;
  HWND foreground = nullptr;
  std::map<int, HWND> active;  // each thread's active window
  std::vector<sim::user::MessageBoxCall> boxes;
  std::deque<std::function<void(HWND, const std::string&)>> actions;
  std::vector<UINT> beeps;
  uint64_t slept = 0;
};

// A local static is built at its first use, so the state exists even when another static object's
// constructor asks for it.
User& U() {
  static User u;
  return u;
}

// Made on first demand, so a reset needs no special step: the next call makes a new desktop from
// the current screen. Its entry in the map lets Find treat it like other windows.
HWND Desktop() {
  if (!U().desktop) {
    U().desktop = static_cast<HWND>(sim::NewHandle());
    Window w;
    w.frame = w.client = U().screen;
    U().windows[U().desktop] = w;
  }
  return U().desktop;
}

// Registers at static initialisation a reset that replaces the whole state, so a field added to
// User is reset without more code. Earlier handles are then unknown to Find, and pointers it
// returned are dead.
struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { U() = User(); });
  }
} reset_hook;

// The pointer stays good while other windows are added, as map entries do not move, but not once
// this window is erased. Look the handle up again after anything that may run other code.
Window* Find(HWND wnd) {
  auto it = U().windows.find(wnd);
  return it == U().windows.end() ? nullptr : &it->second;
}

}  // namespace

HWND GetDesktopWindow(void) {
  sim::Enter("GetDesktopWindow");
  return Desktop();
}

HWND GetForegroundWindow(void) {
  sim::Enter("GetForegroundWindow");
  return U().foreground;
}

HWND GetActiveWindow(void) {
  sim::Enter("GetActiveWindow");
  auto it = U().active.find(sim::proc::CurrentThread());
  return it == U().active.end() ? nullptr : it->second;
}

HWND GetLastActivePopup(HWND wnd) {
  sim::Enter("GetLastActivePopup");
  Window* w = Find(wnd);
  if (!w) return nullptr;
  return w->last_popup ? w->last_popup : wnd;
}

HWND GetParent(HWND wnd) {
  sim::Enter("GetParent");
  Window* w = Find(wnd);
  return w ? w->owner : nullptr;
}

LONG GetWindowLongA(HWND wnd, int index) {
  if (sim::Enter("GetWindowLongA", std::to_string(index))) return 0;
  Window* w = Find(wnd);
  if (!w) return 0;
  // WS_POPUP is the top bit, so the combined value does not fit a signed LONG without the cast and
  // reads as negative.
  if (index == GWL_STYLE) return w->child ? w->style : static_cast<LONG>(WS_POPUP | WS_VISIBLE);
  if (index == GWL_ID) return w->child ? w->id : 0;
  return 0;
}

HWND GetWindow(HWND wnd, UINT command) {
  if (sim::Enter("GetWindow", std::to_string(command))) return nullptr;
  Window* w = Find(wnd);
  if (!w || command != GW_OWNER || w->child) return nullptr;
  return w->owner;
}

BOOL IsWindow(HWND wnd) { return Find(wnd) != nullptr; }

BOOL IsWindowEnabled(HWND wnd) {
  Window* w = Find(wnd);
  return w && w->enabled;
}

namespace {

// A change of a window made by another thread than its own happens on its
// own thread, as a message sent to it (EnableWindow sends WM_ENABLE): the
// caller waits until that thread takes it.
void ChangeOnItsThread(HWND wnd, std::function<void()> change) {
  const Window* w = Find(wnd);
  // A handle that is not in the map is sent to thread 0.
  sim::msg::SendToThread(w ? w->thread : 0, std::move(change));
}

// The window's enabled state set; whether it was disabled before.
bool SetEnabledOnItsThread(HWND wnd, bool enabled) {
  bool was_disabled = false;
  // The result is captured by reference, which relies on the send returning after the change has
  // run. The window is looked up again inside, since it may be gone by then; the answer is then
  // false.
  ChangeOnItsThread(wnd, [wnd, enabled, &was_disabled] {
    if (Window* w = Find(wnd)) {
      was_disabled = !w->enabled;
      w->enabled = enabled;
    }
  });
  return was_disabled;
}

}  // namespace

// Returns the state before the call, not success: disabling an enabled window gives FALSE, and
// disabling it once more gives TRUE.
BOOL EnableWindow(HWND wnd, BOOL enable) {
  std::ostringstream d;
  d << wnd << " " << (enable ? "enable" : "disable");
  sim::Enter("EnableWindow", d.str());
  if (!Find(wnd)) return FALSE;
  return SetEnabledOnItsThread(wnd, enable != 0);
}

BOOL GetWindowRect(HWND wnd, LPRECT rect) {
  if (sim::Enter("GetWindowRect")) return FALSE;
  // Calling the platform function also reports a GetDesktopWindow entry and creates the desktop if
  // there is none yet.
  if (wnd == GetDesktopWindow()) {
    *rect = U().screen;
    return TRUE;
  }
  Window* w = Find(wnd);
  if (!w || !rect) return FALSE;
  *rect = w->frame;
  return TRUE;
}

// The origin is moved to 0,0, leaving the size: a client area of 303,322 to 597,417 gives
// 0,0,294,95.
BOOL GetClientRect(HWND wnd, LPRECT rect) {
  if (sim::Enter("GetClientRect")) return FALSE;
  Window* w = Find(wnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND wnd, LPPOINT point) {
  if (sim::Enter("ClientToScreen")) return FALSE;
  Window* w = Find(wnd);
  if (!w || !point) return FALSE;
  point->x += w->client.left;
  point->y += w->client.top;
  return TRUE;
}

namespace {

// A modal box is a window owned by its owner, which it disables and whose
// last active popup it is while it is up.
int ShowBox(const char* function, HWND owner, const std::u16string& text, const std::u16string& caption, UINT type,
            bool wide) {
  std::ostringstream d;
  d << sim::text::ToAnsi(text) << " | " << sim::text::ToAnsi(caption) << " | 0x" << std::hex << type;
  // Leaves before a box is made or recorded, so a queued action stays for the next box.
  if (sim::Enter(function, d.str())) return 0;
  Window* w = Find(owner);
  // Both values are saved before the box changes them, to be put back when it closes.
  const bool was_enabled = w && w->enabled;
  const HWND was_popup = w ? w->last_popup : nullptr;
  const HWND box = sim::user::CreateTopLevel(RECT{300, 300, 600, 420}, RECT{303, 322, 597, 417}, owner);
  // The box disables its owner as EnableWindow does (on another thread's
  // window, through that thread).
  ChangeOnItsThread(owner, [owner, box] {
    if (Window* o = Find(owner)) {
      o->enabled = false;
      o->last_popup = box;
    }
  });
  const std::string caption_ansi = sim::text::ToAnsi(caption);
  // Recorded before the action runs, so the action can already read this box through
  // MessageBoxes().
  U().boxes.push_back(
      {owner, sim::text::ToAnsi(text), caption_ansi, type, false, text, caption, wide});
  // Each box takes at most one action, oldest first. It is removed before it runs, so a box opened
  // from within it takes the next one instead of the same one again.
  if (!U().actions.empty()) {
    auto action = std::move(U().actions.front());
    U().actions.pop_front();
    action(box, caption_ansi);
  }
  U().windows.erase(box);
  // The action may have destroyed the owner, so the earlier pointer cannot be used here.
  w = Find(owner);
  if (w) {
    // Read after the action and before the restoring, so it is true if something enabled the owner
    // again while the box was up.
    U().boxes.back().owner_was_enabled = w->enabled;
    // Puts back the saved state instead of simply enabling: an owner that was already disabled
    // stays so.
    ChangeOnItsThread(owner, [owner, was_enabled, was_popup] {
      if (Window* o = Find(owner)) {
        o->enabled = was_enabled;
        o->last_popup = was_popup;
      }
    });
  }
  // The user presses OK.
  return IDOK;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ShowBox("MessageBoxA", owner, sim::text::FromAnsi(text ? text : ""),
                 sim::text::FromAnsi(caption ? caption : ""), type, false);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return ShowBox("MessageBoxW", owner, sim::text::Of(text), sim::text::Of(caption), type, true);
}

BOOL MessageBeep(UINT type) {
  std::ostringstream d;
  d << "0x" << std::hex << type;
  sim::Enter("MessageBeep", d.str());
  U().beeps.push_back(type);
  return TRUE;
}

void Sleep(DWORD ms) {
  sim::Enter("Sleep", std::to_string(ms));
  // Counts the time asked for, before the wait starts; INFINITE adds 4294967295.
  U().slept += ms;
  // The thread blocks: other threads run meanwhile; alone, the clock moves on.
  // For ever (INFINITE) it never wakes.
  sim::proc::WaitUntil([] { return false; }, ms == 0xFFFFFFFFu ? sim::proc::kNever : sim::Now() + ms);
}

// Edges that meet or cross count as empty, and so does a null pointer.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }


BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // The larger of the left and top edges and the smaller of the right and bottom: 0,0,100,100 with
  // 50,50,200,200 gives 50,50,100,100. Building it in a local lets dst be the same rectangle as a
  // or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

namespace sim {
namespace user {

// The size is kept twice, in screen for GetWindowRect and in the desktop's own entry for calls
// that use Find, so both must change together.
void SetScreen(int width, int height) {
  U().screen = RECT{0, 0, width, height};
  Window* d = Find(Desktop());
  d->frame = d->client = U().screen;
}
HWND CreateTopLevel(const RECT& frame, const RECT& client, HWND owner) {
  HWND h = static_cast<HWND>(sim::NewHandle());
  Window w;
  w.frame = frame;
  w.client = client;
  w.owner = owner;
  w.thread = sim::proc::CurrentThread();
  U().windows[h] = w;
  return h;
}
// The frame is taken in screen coordinates, unlike the position given to Place, and the client
// area equals it, so a child has no border. The parent is stored as the owner, which GetParent
// returns.
HWND CreateChild(const RECT& frame, HWND parent, LONG style, int id) {
  HWND h = CreateTopLevel(frame, frame, parent);
  Window& w = U().windows[h];
  w.child = true;
  w.style = style;
  w.id = id;
  return h;
}
void SetForeground(HWND wnd) { U().foreground = wnd; }
void SetActive(HWND wnd) { U().active[sim::proc::CurrentThread()] = wnd; }
int WindowThread(HWND wnd) {
  Window* w = Find(wnd);
  return w ? w->thread : 0;
}
void SetWindowThread(HWND wnd, int thread) {
  if (Window* w = Find(wnd)) w->thread = thread;
}
void SetLastActivePopup(HWND wnd, HWND popup) {
  if (Window* w = Find(wnd)) w->last_popup = popup;
}
// Writes the flag directly, whatever thread owns the window; EnableAsTheCallingThread goes through
// that thread as EnableWindow does.
void SetEnabled(HWND wnd, bool enabled) {
  if (Window* w = Find(wnd)) w->enabled = enabled;
}
void EnableAsTheCallingThread(HWND wnd, bool enabled) {
  if (Find(wnd)) SetEnabledOnItsThread(wnd, enabled);
}

void Place(HWND wnd, int x, int y, int width, int height) {
  Window* w = Find(wnd);
  if (!w) return;
  // A child's x and y count from its parent's client area and are turned into screen coordinates
  // here.
  if (w->child) {
    if (const Window* parent = Find(w->owner)) {
      x += parent->client.left;
      y += parent->client.top;
    }
  }
  // The border widths are taken from the old rectangles and kept. A frame 300,300,600,420 with
  // client 303,322,597,417, placed at 0,0 with size 200 by 100, gets client 3,22,197,97. If the
  // borders leave no room, the client area has zero width or height, never a negative one.
  const RECT was = w->frame, inner = w->client;
  w->frame = RECT{x, y, x + width, y + height};
  const LONG left = x + (inner.left - was.left), top = y + (inner.top - was.top);
  const LONG right = w->frame.right - (was.right - inner.right);
  const LONG bottom = w->frame.bottom - (was.bottom - inner.bottom);
  w->client = RECT{left, top, right > left ? right : left, bottom > top ? bottom : top};
}
const std::vector<MessageBoxCall>& MessageBoxes() { return U().boxes; }
void QueueMessageBoxAction(std::function<void(HWND box, const std::string& caption)> action) {
  U().actions.push_back(std::move(action));
}
void DestroyTopLevel(HWND wnd) {
  // Clears the handle wherever it is a last popup, so GetLastActivePopup falls back to the window
  // asked about instead of naming a destroyed one.
  for (auto& w : U().windows)
    if (w.second.last_popup == wnd) w.second.last_popup = nullptr;
  // A thread whose active window goes has none.
  for (auto& a : U().active)
    if (a.second == wnd) a.second = nullptr;
  U().windows.erase(wnd);
}
const std::vector<UINT>& Beeps() { return U().beeps; }
uint64_t SleptMs() { return U().slept; }

}  // namespace user
}  // namespace sim
