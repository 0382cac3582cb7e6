// Test-only controls of the simulated browser control: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_browser.h"

namespace sim {
namespace browser {

struct ExecCall {
  int command;         // OLECMDID_...
  int option;          // OLECMDEXECOPT_...
  VARTYPE in_type;     // VT_EMPTY when no input variant was given
  int in_value;        // the input's VT_I2 value, else 0
  bool has_out;        // an output variant was given
  std::string url;     // the page loaded at the time
  uint64_t time;       // virtual clock
  // What a print or preview prints with, as the browser finds it: the
  // default printer (the profile's device entry) and the device mode the
  // user's programs print with there (the user's own, else the global one);
  // empty and 0 when there is no such printer.
  std::string printer;
  short orientation;
  short paper_size;
};

// The dialog's half of the containment: events go to `sink`.
using EventSink = std::function<void(IDispatch* frame, VARIANT* url)>;
// Sites a control created by CoCreateInstance in `host` (a child of the
// dialog) and connects its events. E_NOINTERFACE for anything else.
HRESULT Attach(IUnknown* control, HWND host, EventSink sink);
// Disconnects the events (the host window is going).
void Detach(IUnknown* control);

// --- script (tests) ---
// Inner frames of every page; their DocumentComplete events come first.
void SetFrames(int frames);
// Navigate to this address fails.
void RefuseAddress(const std::string& url);
// Results of the coming ExecWB calls, in order; S_OK once they are used up.
void QueueExecResult(HRESULT result);
// The coming CoCreateInstance of the control fails with this result.
void FailCreation(HRESULT result);
// The control answers E_NOINTERFACE for IWebBrowser2.
void WithoutBrowserInterface();
// When false, an open preview never closes.
void SetPreviewCloses(bool closes);
// Runs inside every ExecWB, before its result is given.
void OnExec(std::function<void(const ExecCall&)> hook);

// --- log ---
const std::vector<ExecCall>& Execs();
// The addresses Navigate was given, in the ANSI code page and as given.
const std::vector<std::string>& Navigations();
const std::vector<std::u16string>& NavigationsW();
// Order of events: "frame <url>", "top <url>", "exec 6/2/2", "preview-closed".
const std::vector<std::string>& Log();
// Controls and frame documents alive (referenced) now.
int LiveObjects();
// The optional arguments Navigate was given, as "vt:has-string" per argument.
const std::vector<std::string>& NavigateArgs();

}  // namespace browser
}  // namespace sim
