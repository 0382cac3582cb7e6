#include "print_library/browser/browser_host_dialog.h"

#include <vector>

#include "platform/utf.h"

#include "print_library/frame/wait_cursor.h"
#include "print_library/printers/job_watch.h"
#include "print_library/settings/process_state.h"

const CLSID kWebBrowserClsid = {0x8856F961, 0x340A, 0x11D0,
                                {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID kWebBrowser2Iid = {0xD30C1661, 0xCDAF, 0x11D0,
                             {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

namespace {

// Whether GetVersionExA names the Windows 95/98 family (platform identifier 1);
// anything else, a failed query included, is the NT family.
bool IsWindows9xFamily() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return false;
  return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// The address as a BSTR, whole in any script; the caller frees it.
BSTR AddressBstr(const std::string& text) {
  const WideText wide = Utf16FromUtf8(text.substr(0, text.find('\0')));
  return SysAllocString(wide.c_str());
}

}  // namespace

BrowserHostDialog::BrowserHostDialog() : HostDialog(kBrowserHostDialogId) {}

BrowserHostDialog::~BrowserHostDialog() {
  // The browser's reference goes before COM is uninitialised on the thread
  // (the members go in the reverse order of their declaration, com_ last).
  browser_.reset();
}

bool BrowserHostDialog::OnCreate() {
  // The browser control lives in a single-threaded apartment. From a host
  // thread in the multithreaded one it would be made in an apartment of its
  // own, and its in-place activation, waiting on this thread's window while
  // this thread waits on the call, would never end: no control, no request.
  if (com_.result() == RPC_E_CHANGED_MODE) return false;
  RECT none = {0, 0, 0, 0};
  if (!CreateControl(kWebBrowserClsid, WS_CHILD | WS_VISIBLE, none, kBrowserWindowId))
    return false;
  // A reference that a previous run of this object left goes first.
  browser_.reset();
  IUnknown* control = ControlUnknown();
  void* found = nullptr;
  if (!control || FAILED(control->QueryInterface(kWebBrowser2Iid, &found)) || !found) {
    DestroyControl();
    return false;
  }
  browser_.reset(static_cast<IWebBrowser2*>(found));
  return true;
}

BOOL BrowserHostDialog::OnInitDialog() {
  // Off the screen: the user never sees the dialog.
  MoveDialog(-200, -200, 100, 100);
  HRESULT hr = E_POINTER;
  {
    UniqueBstr address(AddressBstr(url_));
    VARIANT none;
    VariantInit(&none);
    none.vt = VT_BSTR;
    none.bstrVal = nullptr;
    if (browser_) hr = browser_->Navigate(address.get(), &none, &none, &none, &none);
  }
  if (hr != S_OK) EndDialog(IDCANCEL);
  return HostDialog::OnInitDialog();
}

void BrowserHostDialog::OnSize(int width, int height) {
  MoveControl(0, 0, width, height);
  UpdateControl();
}

HRESULT BrowserHostDialog::Exec(OLECMDID command, OLECMDEXECOPT option, bool wait) {
  if (!browser_) return E_POINTER;
  if (!wait) return browser_->ExecWB(command, option, nullptr, nullptr);
  // The browser's wait-for-completion flag: the call returns once the job is spooled.
  VARIANT in;
  VariantInit(&in);
  in.vt = VT_I2;
  in.iVal = 2;
  return browser_->ExecWB(command, option, &in, nullptr);
}

void BrowserHostDialog::OnDocumentComplete(IDispatch* frame, VARIANT* url) {
  (void)url;
  bool windows9x = IsWindows9xFamily();
  IUnknown* control = ControlUnknown();
  if (!control) return;
  // Both identities are released when the event has been handled, the
  // control's first.
  UniqueCom<IUnknown> frame_identity;
  UniqueCom<IUnknown> control_identity;
  HRESULT a = control->QueryInterface(IID_IUnknown, control_identity.put_void());
  HRESULT b = frame ? frame->QueryInterface(IID_IUnknown, frame_identity.put_void()) : E_POINTER;
  // Only the top-level document (the control itself) starts the command;
  // inner frames complete first and are not ours to act on.
  if (SUCCEEDED(a) && SUCCEEDED(b) && control_identity &&
      control_identity.get() == frame_identity.get())
    RunCommand(windows9x);
}

void BrowserHostDialog::RunCommand(bool windows9x) {
  switch (mode_) {
    case Preview:
      preview_open_ = 1;
      // Ends when the preview window gives the dialog back (OnEnable).
      if (Exec(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, false) != S_OK)
        EndDialog(IDCANCEL);
      break;
    case PrintQuiet:
      if (windows9x) {
        if (Exec(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, false) != S_OK) {
          EndDialog(IDCANCEL);
          return;
        }
        printed_copies_ = 1;
        if (!StartJobWatch()) EndDialog(IDCANCEL);
      } else {
        for (int32_t i = 0; i < copies_; ++i) {
          if (Exec(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, true) != S_OK) {
            EndDialog(IDCANCEL);
            return;
          }
        }
        EndDialog(IDOK);
      }
      break;
    case PrintPrompt: {
      HRESULT hr = Exec(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, false);
      if (hr != S_OK)
        EndDialog(IDCANCEL);
      else if (windows9x) {
        if (!StartJobWatch()) EndDialog(IDCANCEL);
      }
      else
        EndDialog(IDOK);
      break;
    }
    default:
      break;
  }
}

bool BrowserHostDialog::StartJobWatch() {
  // Without its timer nothing would ever end the dialog.
  if (!StartTimer(JobWatchTimer, kJobWatchPeriodMs)) return false;
  CaptureMouse(ControlWindow());
  BeginWaitCursor();
  watching_ = true;
  return true;
}

void BrowserHostDialog::StopJobWatch() {
  watching_ = false;
  EndWaitCursor();
  ReleaseMouse();
  StopTimer(JobWatchTimer);
}

void BrowserHostDialog::OnTimer(UINT_PTR id) {
  (void)id;  // the job watch is the only timer
  if (UserJobPending(job_printer_)) return;
  if (IsWindows9xFamily() && mode_ != Preview) {
    if (mode_ == PrintQuiet && printed_copies_ < copies_) {
      if (Exec(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, true) == S_OK) {
        ++printed_copies_;
      } else {
        StopJobWatch();
        EndDialog(IDCANCEL);
      }
    } else {
      StopJobWatch();
      EndDialog(IDOK);
    }
    return;
  }
  // A tick means a watch was started; whatever the family query says now,
  // the wait cursor, the capture and the timer end with it.
  StopJobWatch();
  EndDialog(IDOK);
}

void BrowserHostDialog::OnEnable(bool enabled) {
  // The preview window disabled the dialog while it was open.
  if (preview_open_ && enabled) EndDialog(IDOK);
}

void BrowserHostDialog::OnActivate(bool active) {
  (void)active;
  if (IsWindows9xFamily() && mode_ != Preview) CaptureMouse(ControlWindow());
}

bool BrowserHostDialog::OnSetCursor() {
  if (IsWindows9xFamily() && mode_ != Preview) {
    RestoreWaitCursor();
    return true;
  }
  return false;
}

// Enter, Escape or Close may end a run while the job watch is on; the watch
// ends with it, or the wait cursor's count would outlive the request and keep
// the hourglass up for every later one.
void BrowserHostDialog::OnOK() {
  if (watching_) StopJobWatch();
  HostDialog::OnOK();
}

void BrowserHostDialog::OnCancel() {
  if (watching_) StopJobWatch();
  HostDialog::OnCancel();
}
