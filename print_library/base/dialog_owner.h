// The owner of every dialog and message box the library shows, and its
// top-level window, which stays disabled while the dialog or box is up so
// that the host cannot close it under a running request.
#pragma once

#include "platform/win.h"

// The last active popup of the calling thread's active window; null when the
// thread has no active window.
HWND ChooseDialogOwner();

// The top-level window of `window`: up its parents while it is a child
// window, then up its owners (an owned popup's owner). Null for null.
HWND TopLevelWindowOf(HWND window);

// Held while a dialog or box is up over `owner` (which the dialog or box
// disables itself): the owner's top-level window is disabled too when it is
// another window and enabled; it is enabled again at the end, and only then.
class OwnerTopLevelDisabled {
 public:
  explicit OwnerTopLevelDisabled(HWND owner);
  ~OwnerTopLevelDisabled();
  OwnerTopLevelDisabled(const OwnerTopLevelDisabled&) = delete;
  OwnerTopLevelDisabled& operator=(const OwnerTopLevelDisabled&) = delete;

 private:
  HWND disabled_ = nullptr;
};
