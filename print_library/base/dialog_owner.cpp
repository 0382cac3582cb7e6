#include "print_library/base/dialog_owner.h"

#include <atomic>

namespace {

// The thread that runs a request for a caller, and the caller's active
// window; 0 and null while none does.
std::atomic<DWORD> g_request_thread{0};
std::atomic<HWND> g_caller_active{nullptr};

}  // namespace

CallerActiveWindow::CallerActiveWindow(HWND active) {
  g_caller_active.store(active);
  g_request_thread.store(GetCurrentThreadId());
}

CallerActiveWindow::~CallerActiveWindow() {
  g_request_thread.store(0);
  g_caller_active.store(nullptr);
}

HWND ChooseDialogOwner() {
  HWND active = GetActiveWindow();
  if (!active && g_request_thread.load() != 0 && g_request_thread.load() == GetCurrentThreadId())
    active = g_caller_active.load();
  return active ? GetLastActivePopup(active) : nullptr;
}

// Written with calls that Windows NT 4.0 has (it lacks GetAncestor).
HWND TopLevelWindowOf(HWND window) {
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(window);
    if (!parent || parent == GetDesktopWindow()) break;
    window = parent;
  }
  while (window) {
    HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) break;
    window = owner;
  }
  return window;
}

OwnerTopLevelDisabled::OwnerTopLevelDisabled(HWND owner) {
  HWND top = TopLevelWindowOf(owner);
  if (!top || top == owner || !IsWindowEnabled(top)) return;
  EnableWindow(top, FALSE);
  disabled_ = top;
}

OwnerTopLevelDisabled::~OwnerTopLevelDisabled() {
  if (disabled_) EnableWindow(disabled_, TRUE);
}
