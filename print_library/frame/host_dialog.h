// A modal dialog built from a dialog resource that hosts one ActiveX control
// and routes the control's events and the dialog's window messages to
// virtual handlers. Written once, the routing included (host_dialog_common.cpp);
// the platform half (frame/win32, or the simulation's platform/sim/frame)
// creates the window, runs the modal loop, gives the default processing of
// what the routing leaves, and contains the control.
#pragma once

#include <memory>

#include "platform/win.h"

class HostDialog {
 public:
  // `resource_id`: the dialog template in the library's module.
  explicit HostDialog(int resource_id);
  virtual ~HostDialog();
  HostDialog(const HostDialog&) = delete;
  HostDialog& operator=(const HostDialog&) = delete;

  // Runs the dialog modally: the end code given to EndDialog, or -1 when the
  // window (or its control) could not be created. The owner is the last
  // active popup of the calling thread's active window, disabled meanwhile.
  INT_PTR DoModal();
  // Ends the modal run with `result` once the current message is handled.
  void EndDialog(INT_PTR result);

  HWND Window() const;
  // The window that hosts the control, or null.
  HWND ControlWindow() const;

 protected:
  // Window creation, after the default processing; false fails creation.
  virtual bool OnCreate() { return true; }
  // WM_INITDIALOG; the base returns TRUE (focus to the first control).
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnSize(int width, int height) { (void)width, (void)height; }
  virtual void OnEnable(bool enabled) { (void)enabled; }
  virtual void OnActivate(bool active) { (void)active; }
  virtual void OnTimer(UINT_PTR id) { (void)id; }
  // True when the cursor was set (the message is handled).
  virtual bool OnSetCursor() { return false; }
  // Enter key: ends with IDOK. Escape or Close: ends with IDCANCEL.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The hosted control's DocumentComplete event (dispatch identifier 259).
  virtual void OnDocumentComplete(IDispatch* frame, VARIANT* url) { (void)frame, (void)url; }

  // Control containment: creates the control of class `clsid` as a child
  // window of the dialog with the given style, rectangle and child
  // identifier, sited in place, its events routed to the handlers above.
  bool CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, int child_id);
  // The control's IUnknown (no reference added), or null.
  IUnknown* ControlUnknown() const;
  // Deactivates and releases the control and destroys its host window.
  void DestroyControl();

  bool MoveDialog(int x, int y, int width, int height);
  bool MoveControl(int x, int y, int width, int height);
  void UpdateControl();

  UINT_PTR StartTimer(UINT_PTR id, UINT period_ms);
  void StopTimer(UINT_PTR id);
  void CaptureMouse(HWND wnd);
  void ReleaseMouse();

 public:
  // The platform half's state; defined by the half.
  struct Platform;

 private:
  friend struct Platform;
  // The routing of the dialog's window messages to the handlers, the same in
  // both halves. Gives what a dialog procedure gives: TRUE when the message
  // is handled (WM_INITDIALOG: whether the system sets the focus), FALSE for
  // the default dialog processing (which ends the dialog on WM_CLOSE through
  // IDCANCEL and sets the class's cursor on WM_SETCURSOR); `*result` is the
  // message's own result where it has one (WM_SETCURSOR).
  INT_PTR Route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  int resource_id_;
  std::unique_ptr<Platform> platform_;
};
