// The parts of the host dialog that are plain platform calls on its windows,
// the same in both halves of the frame.
#include "print_library/frame/host_dialog.h"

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
