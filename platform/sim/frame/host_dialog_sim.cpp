// The simulated half of the frame's dialog: the window is a simulated
// top-level window, the modal loop drains the simulation's message queue
// (timers advance the virtual clock), and the control is the simulated
// browser, sited through the simulation's containment call.
#include <sstream>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/frame/host_dialog.h"

struct HostDialog::Platform {
  HWND dialog = nullptr;
  HWND control_window = nullptr;
  IUnknown* control = nullptr;
  bool ended = false;
  INT_PTR result = 0;

  // A message for the dialog: the shared routing, then what DefDlgProc does
  // with what it leaves.
  static void Send(HostDialog& d, UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    if (d.Route(message, wparam, lparam, &result)) return;
    switch (message) {
      case WM_CLOSE:
        // The close box is the Cancel button's click.
        PostMessageA(d.platform_->dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
      case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));  // the dialog class's cursor
        break;
      default:
        break;
    }
  }

  // A message taken from the queue. The control's host window has the
  // default window procedure: of its messages only WM_SETCURSOR reaches the
  // dialog (asked first, as the parent), and unless the dialog sets the
  // cursor the host's class cursor, the arrow, is set.
  static void Dispatch(HostDialog& d, const MSG& m) {
    Platform& p = *d.platform_;
    if (m.hwnd == p.dialog) {
      Send(d, m.message, m.wParam, m.lParam);
    } else if (m.hwnd == p.control_window && m.message == WM_SETCURSOR) {
      LRESULT result = 0;
      if (!d.Route(WM_SETCURSOR, m.wParam, m.lParam, &result)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }
  }
};

HostDialog::HostDialog(int resource_id) : resource_id_(resource_id) {}

HostDialog::~HostDialog() { DestroyControl(); }

HWND HostDialog::Window() const { return platform_ ? platform_->dialog : nullptr; }

INT_PTR HostDialog::DoModal() {
  platform_.reset(new Platform);
  Platform& p = *platform_;
  const HWND owner = ChooseDialogOwner();
  // Like DialogBoxParamA, the run disables its owner; the owner's top-level
  // window too.
  OwnerTopLevelDisabled top_level(owner);
  bool disabled_owner = owner && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);

  INT_PTR result = -1;
  if (!sim::Enter("DialogBoxParamA", "template #" + std::to_string(resource_id_))) {
    RECT frame = {0, 0, 0, 0};
    p.dialog = sim::user::CreateTopLevel(frame, frame, owner);
    sim::Acquire(sim::Res::Window, p.dialog, "dialog " + std::to_string(resource_id_));
    Platform::Send(*this, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(this));
    if (!p.ended) {
      ShowWindow(p.dialog, SW_SHOW);
      // Shown, the dialog becomes the active window.
      PostMessageA(p.dialog, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    while (!p.ended) {
      MSG m;
      std::function<void()> action;
      if (!sim::msg::Next(&m, &action)) {
        // Nothing can ever arrive: on Windows the loop would wait for ever.
        sim::Enter("sim:ModalLoopStalled");
        EndDialog(-1);
        break;
      }
      if (action)
        action();
      else
        Platform::Dispatch(*this, m);
    }
    result = p.result;
    // As DialogBoxParamA ends: the owner enabled again, then the window
    // destroyed (WM_DESTROY through the routing).
    if (disabled_owner) EnableWindow(owner, TRUE);
    disabled_owner = false;
    Platform::Send(*this, WM_DESTROY, 0, 0);
    DestroyControl();
    sim::msg::ForgetWindow(p.dialog);
    sim::Release(sim::Res::Window, p.dialog);
    p.dialog = nullptr;
  }
  if (disabled_owner) EnableWindow(owner, TRUE);
  return result;
}

void HostDialog::EndDialog(INT_PTR result) {
  if (!platform_) return;
  sim::Enter("EndDialog", std::to_string(result));
  platform_->ended = true;
  platform_->result = result;
}

bool HostDialog::CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, int child_id) {
  if (!platform_ || !platform_->dialog) return false;
  Platform& p = *platform_;
  std::ostringstream d;
  d << std::hex << clsid.Data1 << " style 0x" << style << std::dec << " rect " << rect.left
    << "," << rect.top << "," << rect.right << "," << rect.bottom << " id " << child_id;
  if (sim::Enter("sim:CreateControl", d.str())) return false;
  void* unknown = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &unknown)) ||
      !unknown)
    return false;
  p.control = static_cast<IUnknown*>(unknown);
  p.control_window = sim::user::CreateChild(rect, p.dialog, static_cast<LONG>(style), child_id);
  sim::Acquire(sim::Res::Window, p.control_window, "control host " + std::to_string(child_id));
  HostDialog* self = this;
  HRESULT hr = sim::browser::Attach(p.control, p.control_window,
                                    [self](IDispatch* frame, VARIANT* url) {
                                      self->OnDocumentComplete(frame, url);
                                    });
  if (FAILED(hr)) {
    DestroyControl();
    return false;
  }
  return true;
}

IUnknown* HostDialog::ControlUnknown() const { return platform_ ? platform_->control : nullptr; }

HWND HostDialog::ControlWindow() const {
  return platform_ ? platform_->control_window : nullptr;
}

void HostDialog::DestroyControl() {
  if (!platform_) return;
  Platform& p = *platform_;
  if (p.control) {
    sim::browser::Detach(p.control);
    p.control->Release();
    p.control = nullptr;
  }
  if (p.control_window) {
    sim::msg::ForgetWindow(p.control_window);
    sim::Release(sim::Res::Window, p.control_window);
    p.control_window = nullptr;
  }
}

bool HostDialog::MoveDialog(int x, int y, int width, int height) {
  if (!Window() || !MoveWindow(Window(), x, y, width, height, TRUE)) return false;
  // Windows sends the new size at once.
  Platform::Send(*this, WM_SIZE, 0, static_cast<LPARAM>(MAKEWPARAM(width, height)));
  return true;
}

bool HostDialog::MoveControl(int x, int y, int width, int height) {
  return ControlWindow() && MoveWindow(ControlWindow(), x, y, width, height, TRUE);
}

