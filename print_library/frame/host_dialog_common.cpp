// The parts of the host dialog that are the same in both halves of the
// frame: the routing of its window messages, and the plain platform calls on
// its windows.
#include "print_library/frame/host_dialog.h"

INT_PTR HostDialog::Route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_INITDIALOG:
      // Creation of the dialog's content (what WM_CREATE does in a framework
      // window): failing it ends the run with -1.
      if (!OnCreate()) {
        EndDialog(-1);
        return TRUE;
      }
      return OnInitDialog();
    case WM_SIZE:
      OnSize(LOWORD(lparam), HIWORD(lparam));
      return FALSE;
    case WM_ENABLE:
      OnEnable(wparam != 0);
      return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return FALSE;
    case WM_TIMER:
      OnTimer(wparam);
      return FALSE;
    case WM_SETCURSOR:
      if (!OnSetCursor()) return FALSE;
      *result = TRUE;  // the cursor is set: the window asking stops there
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        OnOK();
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        OnCancel();
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      DestroyControl();
      return FALSE;
    default:
      return FALSE;
  }
}

void HostDialog::UpdateControl() {
  if (ControlWindow()) UpdateWindow(ControlWindow());
}

UINT_PTR HostDialog::StartTimer(UINT_PTR id, UINT period_ms) {
  return Window() ? SetTimer(Window(), id, period_ms, nullptr) : 0;
}

void HostDialog::StopTimer(UINT_PTR id) {
  if (Window()) KillTimer(Window(), id);
}

void HostDialog::CaptureMouse(HWND wnd) {
  if (wnd) SetCapture(wnd);
}

void HostDialog::ReleaseMouse() { ReleaseCapture(); }
