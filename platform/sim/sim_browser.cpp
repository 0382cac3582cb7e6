/*
 * Plays a browser control that tests script in advance and read back afterwards. CoCreateInstance
 * hands out a Control, Attach gives it a host window and an event sink, and Navigate and ExecWB
 * then record what they are asked. Navigate only posts its page events; they reach the sink when
 * the message loop runs them, so the sink must be attached by then. Settings and logs sit together
 * in one Script, while a table of controls by serial number lets posted events and Attach find a
 * control that still lives.
 */
#include "platform/sim/control/browser.h"

#include <deque>
#include <map>
#include <set>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/ole.h"
#include "platform/sim/control/profile.h"
#include "platform/sim/control/spooler.h"
#include "platform/sim/control/text.h"
#include "platform/sim/control/user.h"

const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0,
                                {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0,
                              {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

namespace {

struct Script {
  int frames = 0;
  std::set<std::string> refused;
  // Taken from the front, one for each ExecWB that gets past Enter; with none left the answer is
  // S_OK.
  std::deque<HRESULT> results;
  // A failure code here is used for one creation and then set back to S_OK.
  HRESULT creation = S_OK;
  bool no_browser_interface = false;
  bool preview_closes = true;
  std::function<void(const sim::browser::ExecCall&)> hook;
  std::vector<sim::browser::ExecCall> execs;
  std::vector<std::string> navigations;
  std::vector<std::u16string> navigations_w;
  std::vector<std::string> log;
  std::vector<std::string> navigate_args;
  int live = 0;
};

Script& S() {
  static Script s;
  return s;
}

class Control;
// Controls by serial number, so queued events of a control that is gone are dropped.
std::map<int, Control*>& Controls() {
  static std::map<int, Control*> c;
  return c;
}
// Not set back by a reset, so an event queued before one cannot match a control made after it.
int g_serial = 0;

// The document of an inner frame: an object of its own identity.
class FrameDocument : public IDispatch {
 public:
  FrameDocument() {
    ++S().live;
    sim::Acquire(sim::Res::ComRef, this, "frame document");
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) {
      --S().live;
      sim::Release(sim::Res::ComRef, this);
      delete this;
    }
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }

 private:
  ULONG refs_ = 1;
};

// The control. Its IUnknown is a separate object from its IWebBrowser2 (as
// in a control built from several interface parts), so identity can only be
// compared through QueryInterface(IID_IUnknown).
class Control {
 public:
  Control() : serial_(++g_serial) {
    ++S().live;
    sim::Acquire(sim::Res::ComRef, this, "browser control");
    Controls()[serial_] = this;
  }

  // Both parts share the control's one reference count. Hiding the browser interface affects
  // IID_IWebBrowser2 alone: IID_IDispatch still gives the browser part.
  HRESULT QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown) {
      *out = &identity_;
    } else if (riid == IID_IDispatch || (riid == IID_IWebBrowser2 && !S().no_browser_interface)) {
      *out = &browser_;
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() { return ++refs_; }
  ULONG Release() {
    ULONG n = --refs_;
    if (n == 0) {
      // Leaving the table before the delete is what makes a queued Fire find nothing instead of a
      // dead pointer.
      Controls().erase(serial_);
      --S().live;
      sim::Release(sim::Res::ComRef, this);
      delete this;
    }
    return n;
  }

  IUnknown* IdentityPart() { return &identity_; }
  void Attach(HWND host, sim::browser::EventSink sink) {
    host_ = host;
    sink_ = std::move(sink);
  }
  // Pages still queued are dropped after this, as Fire looks for a sink first.
  void Detach() {
    sink_ = nullptr;
    host_ = nullptr;
  }

  // The four optional arguments are logged by type even when the call then fails: a null pointer
  // gives "none", a VT_BSTR holding text gives "8:string". A refused address is still listed among
  // the navigations, but url_ keeps its old value and no event is posted.
  HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers) {
    const std::u16string wide = sim::text::Of(url);
    const std::string address = sim::text::ToAnsi(wide);
    for (VARIANT* v : {flags, target, post, headers}) {
      std::ostringstream d;
      if (!v)
        d << "none";
      else
        d << v->vt << ":" << (v->vt == VT_BSTR && v->bstrVal ? "string" : "no-string");
      S().navigate_args.push_back(d.str());
    }
    if (sim::Enter("IWebBrowser2::Navigate", address)) return E_FAIL;
    S().navigations.push_back(address);
    S().navigations_w.push_back(wide);
    if (S().refused.count(address)) return E_FAIL;
    url_ = address;
    // The actions carry the serial instead of a pointer, as the control may be released before
    // they run. The frame count is read now: with 2 frames, two frame events and then the top one
    // are queued, and a later SetFrames changes nothing here.
    int serial = serial_;
    int frames = S().frames;
    // The page loads later, inside the dialog's message loop.
    for (int i = 0; i < frames; ++i)
      sim::msg::PostAction([serial, wide] { Fire(serial, wide, false); });
    sim::msg::PostAction([serial, wide] { Fire(serial, wide, true); });
    return S_OK;
  }

  // The record is filled in before the hook runs, so it shows the printer settings as they were
  // when the command arrived.
  HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) {
    sim::browser::ExecCall call{};
    call.command = command;
    call.option = option;
    call.in_type = in ? in->vt : static_cast<VARTYPE>(VT_EMPTY);
    call.in_value = in && in->vt == VT_I2 ? in->iVal : 0;
    call.has_out = out != nullptr;
    call.url = url_;
    call.time = sim::Now();
    if (command == OLECMDID_PRINT || command == OLECMDID_PRINTPREVIEW) {
      // The default printer entry has the form name,driver,port, so the part before the first
      // comma is the name: "Office,winspool,Ne00:" gives "Office". Without a comma the whole entry
      // is taken.
      const std::u16string entry = sim::profile::GetW("windows", "device");
      const std::u16string printer = entry.substr(0, entry.find(u','));
      if (!printer.empty() && sim::spool::HasPrinter(printer)) {
        const DEVMODEW dm = sim::spool::DefaultDevModeW(printer);
        call.printer = sim::text::ToAnsi(printer);
        call.orientation = dm.dmOrientation;
        call.paper_size = dm.dmPaperSize;
      }
    }
    std::ostringstream d;
    d << command << "/" << option << "/" << call.in_type;
    if (sim::Enter("IWebBrowser2::ExecWB", d.str())) return E_FAIL;
    S().execs.push_back(call);
    S().log.push_back("exec " + d.str());
    // The hook comes before the result is taken, so a result it queues can still answer this very
    // call if the queue was empty.
    if (S().hook) S().hook(call);
    HRESULT result = S_OK;
    if (!S().results.empty()) {
      result = S().results.front();
      S().results.pop_front();
    }
    // Compared with S_OK itself, so another success code such as S_FALSE opens no preview.
    if (result == S_OK && command == OLECMDID_PRINTPREVIEW) OpenPreview();
    return result;
  }

 private:
  // The preview window disables the host's dialog while it is open.
  void OpenPreview() {
    HWND dialog = host_ ? GetParent(host_) : nullptr;
    if (!dialog) return;
    EnableWindow(dialog, FALSE);
    PostMessageA(dialog, WM_ENABLE, FALSE, 0);
    if (!S().preview_closes) return;
    // Closing is posted, so ExecWB returns with the dialog still disabled and the loop enables it
    // later.
    sim::msg::PostAction([dialog] {
      S().log.push_back("preview-closed");
      EnableWindow(dialog, TRUE);
      PostMessageA(dialog, WM_ENABLE, TRUE, 0);
    });
  }

  static void Fire(int serial, const std::u16string& wide, bool top) {
    const std::string address = sim::text::ToAnsi(wide);
    auto it = Controls().find(serial);
    if (it == Controls().end() || !it->second->sink_) return;
    Control* c = it->second;
    // Held for the length of the call, since the sink may release the last outside reference.
    c->AddRef();
    S().log.push_back((top ? "top " : "frame ") + address);
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(wide.c_str());
    VARIANT by_ref;
    VariantInit(&by_ref);
    // The address goes as a reference to a second VARIANT in this stack frame, so the sink must
    // copy the text if it wants to keep it.
    by_ref.vt = VT_VARIANT | VT_BYREF;
    by_ref.pvarVal = &url;
    if (top) {
      // The top document is the control's own browser part, so a sink that compares IUnknown
      // identities can tell it from a frame, which is a separate object.
      c->sink_(&c->browser_, &by_ref);
    } else {
      FrameDocument* frame = new FrameDocument;
      c->sink_(frame, &by_ref);
      // Gives up the reference from creation; a frame the sink still holds stays counted as live.
      frame->Release();
    }
    VariantClear(&url);
    c->Release();
  }

  struct Identity : IUnknown {
    Control* owner;
    explicit Identity(Control* c) : owner(c) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return owner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner->Release(); }
  };
  struct Browser : IWebBrowser2 {
    Control* owner;
    explicit Browser(Control* c) : owner(c) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return owner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner->Release(); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* post,
                                       VARIANT* headers) override {
      return owner->Navigate(url, flags, target, post, headers);
    }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in,
                                     VARIANT* out) override {
      return owner->ExecWB(command, option, in, out);
    }
  };

  int serial_;
  ULONG refs_ = 1;
  Identity identity_{this};
  Browser browser_{this};
  HWND host_ = nullptr;
  sim::browser::EventSink sink_;
  std::string url_;
};

// Matches the identity part alone, so callers pass the pointer they got for IID_IUnknown; an
// IWebBrowser2 pointer finds nothing.
Control* FromUnknown(IUnknown* unknown) {
  for (auto& entry : Controls())
    if (entry.second->IdentityPart() == unknown) return entry.second;
  return nullptr;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      // Objects of an earlier test are abandoned with the machine, not freed:
      // a test that leaked them has already been told so by the leak check.
      Controls().clear();
      S() = Script();
    });
  }
} reset_hook;

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** out) {
  (void)context;
  if (sim::Enter("CoCreateInstance")) return E_FAIL;
  if (!out) return E_POINTER;
  *out = nullptr;
  // Objects are made only on a thread that initialised COM (either kind).
  if (sim::ole::ComDepth() == 0) return CO_E_NOTINITIALIZED;
  if (clsid != CLSID_WebBrowser) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (FAILED(S().creation)) {
    HRESULT hr = S().creation;
    S().creation = S_OK;
    return hr;
  }
  // A new control starts with one reference and QueryInterface adds the caller's. Releasing the
  // first leaves the caller as sole owner, or destroys the control when the interface was refused.
  Control* c = new Control;
  HRESULT hr = c->QueryInterface(riid, out);
  c->Release();
  return hr;
}

namespace sim {
namespace browser {

HRESULT Attach(IUnknown* control, HWND host, EventSink sink) {
  if (sim::Enter("sim:AttachControl")) return E_FAIL;
  Control* c = FromUnknown(control);
  if (!c) return E_NOINTERFACE;
  c->Attach(host, std::move(sink));
  return S_OK;
}
void Detach(IUnknown* control) {
  if (Control* c = FromUnknown(control)) c->Detach();
}

void SetFrames(int frames) { S().frames = frames; }
void RefuseAddress(const std::string& url) { S().refused.insert(url); }
void QueueExecResult(HRESULT result) { S().results.push_back(result); }
void FailCreation(HRESULT result) { S().creation = result; }
void WithoutBrowserInterface() { S().no_browser_interface = true; }
void SetPreviewCloses(bool closes) { S().preview_closes = closes; }
void OnExec(std::function<void(const ExecCall&)> hook) { S().hook = std::move(hook); }
const std::vector<ExecCall>& Execs() { return S().execs; }
const std::vector<std::string>& Navigations() { return S().navigations; }
const std::vector<std::u16string>& NavigationsW() { return S().navigations_w; }
const std::vector<std::string>& Log() { return S().log; }
int LiveObjects() { return S().live; }
const std::vector<std::string>& NavigateArgs() { return S().navigate_args; }

}  // namespace browser
}  // namespace sim
