#include "print_library/base/dialog_owner.h"

HWND ChooseDialogOwner() {
  HWND active = GetActiveWindow();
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
