// The owner of every dialog and message box the library shows, and its
// top-level window, which stays disabled while the dialog or box is up so
// that the host cannot close it under a running request.
#pragma once

#include "platform/win.h"

// The last active popup of the calling thread's active window; null when the
// thread has no active window. On a thread that runs a request for another
// (see CallerActiveWindow), that thread's active window stands for this
// one's while this one has none.
HWND ChooseDialogOwner();

// Held on the library's own thread while it runs a request for a calling
// thread (one in the multithreaded apartment, which waits meanwhile): the
// caller's active window, taken on the caller's thread, is the one the
// owner rule starts from. One at a time (requests do not overlap).
class CallerActiveWindow {
 public:
  explicit CallerActiveWindow(HWND active);
  ~CallerActiveWindow();
  CallerActiveWindow(const CallerActiveWindow&) = delete;
  CallerActiveWindow& operator=(const CallerActiveWindow&) = delete;
};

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
