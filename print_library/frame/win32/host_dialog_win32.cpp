// The Windows half of the frame's dialog: a real modal dialog from the
// library's dialog resource, and an OLE control site of our own that hosts
// the ActiveX control in place and sinks its DWebBrowserEvents2 events.
#include <new>

#include "platform/owners.h"
#include "platform/win.h"
#include "print_library/frame/app.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/frame/host_dialog.h"

namespace {

const char kHostWindowClass[] = "KorvelControlHost";
constexpr DISPID kDispidDocumentComplete = 259;

// DWebBrowserEvents2, the browser control's event interface.
const IID kEventsIid = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// The module that holds the dialog resource: the library, known from its
// process attach; the program itself when the code is linked into one.
HMODULE ThisModule() {
  HMODULE module = LibraryModule();
  return module ? module : GetModuleHandleA(nullptr);
}

bool RegisterHostClass() {
  WNDCLASSA wc = {};
  // A window class stays registered after the dialog that needed it has closed, and registering
  // the same name twice fails. A later dialog therefore finds the class here and goes straight on.
  if (GetClassInfoA(ThisModule(), kHostWindowClass, &wc)) return true;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = ThisModule();
  wc.lpszClassName = kHostWindowClass;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  return RegisterClassA(&wc) != 0;
}

}  // namespace

// The control site: client site, in-place site and frame for the control,
// and the sink of its events.
class ControlSite : public IOleClientSite,
                    public IOleInPlaceSite,
                    public IOleInPlaceFrame,
                    public IDispatch {
 public:
  // The site begins with one reference, which belongs to whoever made it. The live count rises
  // here and falls in Release at the last reference, so DllCanUnloadNow answers S_FALSE for as
  // long as a control still holds the site, even after the dialog has let it go.
  ControlSite(HostDialog* dialog, HWND host) : dialog_(dialog), host_(host) { AddLiveOleObject(); }
  // The control may keep its references to the site longer than the dialog lives. With the pointer
  // cleared, Invoke drops late events instead of calling into a dialog that is gone.
  void Disconnect() { dialog_ = nullptr; }
  using EventHandler = void (*)(HostDialog*, IDispatch*, VARIANT*);
  void SetHandler(EventHandler handler) { handler_ = handler; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each interface is a base of its own with its own vtable, so the cast decides which pointer
    // goes out. IUnknown must give the same pointer at every request, as COM compares identities
    // by it. IOleWindow is inherited along two paths, and the in-place site is the one chosen for
    // it.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
      *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceFrame) || IsEqualIID(riid, IID_IOleInPlaceUIWindow))
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kEventsIid))
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) {
      ReleaseLiveOleObject();
      delete this;
    }
    return static_cast<ULONG>(n);
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = host_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame) {
      *frame = static_cast<IOleInPlaceFrame*>(this);
      // The frame pointer handed out is a counted reference which the control releases. Without
      // this the site would be deleted while still in use.
      AddRef();
    }
    if (doc) *doc = nullptr;
    RECT client = {0, 0, 0, 0};
    // Position and clip are both the host window's client area, so the control fills its host. For
    // a host of 300 by 200 both are {0, 0, 300, 200}.
    GetClientRect(host_, &client);
    if (pos) *pos = client;
    if (clip) *clip = client;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = GetParent(host_);
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, no toolbars.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE says the keystroke was not translated, which leaves it to the control.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDispatch: the events of the control (and no ambient properties).
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    if (result) VariantInit(result);
    if (id != kDispidDocumentComplete) return DISP_E_MEMBERNOTFOUND;
    // An event that is malformed or comes after Disconnect is acknowledged and dropped.
    if (!params || params->cArgs < 2 || !dialog_ || !handler_) return S_OK;
    // Arguments arrive last first: [1] the frame's dispatch, [0] the address.
    VARIANT& frame_arg = params->rgvarg[1];
    IDispatch* frame = nullptr;
    // The frame may come by value or by reference. Any other type leaves it null, and the handler
    // is still called, so a handler must accept a null frame. The pointer is borrowed from the
    // event's arguments: no reference is added here.
    if (frame_arg.vt == VT_DISPATCH)
      frame = frame_arg.pdispVal;
    else if (frame_arg.vt == (VT_DISPATCH | VT_BYREF) && frame_arg.ppdispVal)
      frame = *frame_arg.ppdispVal;
    // A C++ exception must not travel through the COM caller. One thrown by the handler ends here,
    // and the control is told S_OK all the same.
    try {
      handler_(dialog_, frame, &params->rgvarg[0]);
    } catch (...) {
    }
    return S_OK;
  }

 private:
  virtual ~ControlSite() = default;
  LONG refs_ = 1;
  HostDialog* dialog_;
  HWND host_;
  EventHandler handler_ = nullptr;
};

// The dialog's window and what it hosts; DestroyControl takes the control
// down in its own order, each reference released at its step.
struct HostDialog::Platform {
  HWND dialog = nullptr;
  HWND control_window = nullptr;
  UniqueCom<IOleObject> ole;
  UniqueCom<IUnknown> control;
  UniqueCom<ControlSite> site;
  UniqueCom<IConnectionPoint> events;
  // Zero means no subscription: CreateControl treats it as a failure, and DestroyControl then
  // skips Unadvise.
  DWORD cookie = 0;

  // OnDocumentComplete is protected. Platform is a friend of HostDialog and may call it, which the
  // site may not, so the site is given this function as a pointer.
  static void RouteDocumentComplete(HostDialog* d, IDispatch* frame, VARIANT* url) {
    d->OnDocumentComplete(frame, url);
  }

  static INT_PTR CALLBACK Proc(HWND wnd, UINT message, WPARAM wparam, LPARAM lparam) {
    HostDialog* d = reinterpret_cast<HostDialog*>(GetWindowLongPtrA(wnd, DWLP_USER));
    try {
      // DoModal passes the HostDialog as the creation parameter, which arrives with WM_INITDIALOG.
      // The window handle is stored before routing because OnCreate may call CreateControl, which
      // needs it. Messages sent earlier, such as WM_SETFONT, find no object and get the default
      // processing.
      if (message == WM_INITDIALOG) {
        d = reinterpret_cast<HostDialog*>(lparam);
        SetWindowLongPtrA(wnd, DWLP_USER, lparam);
        d->platform_->dialog = wnd;
      }
      if (!d) return FALSE;
      // The shared routing; what it leaves goes to DefDlgProc.
      LRESULT result = 0;
      const INT_PTR handled = d->Route(message, wparam, lparam, &result);
      // A dialog procedure's return value only says whether the message was handled. The message's
      // own result has to be left in DWLP_MSGRESULT.
      if (handled && message == WM_SETCURSOR) SetWindowLongPtrA(wnd, DWLP_MSGRESULT, result);
      return handled;
    } catch (...) {
      return FALSE;
    }
  }
};

HostDialog::HostDialog(int resource_id) : resource_id_(resource_id) {}

HostDialog::~HostDialog() { DestroyControl(); }

HWND HostDialog::Window() const { return platform_ ? platform_->dialog : nullptr; }

INT_PTR HostDialog::DoModal() {
  // Each run starts from fresh state, so no window or cookie of an earlier run is carried over.
  platform_.reset(new Platform);
  const HWND owner = ChooseDialogOwner();
  INT_PTR result;
  {
    // The dialog box disables its owner; the owner's top-level window too.
    OwnerTopLevelDisabled top_level(owner);
    result = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(resource_id_), owner, &Platform::Proc,
                             reinterpret_cast<LPARAM>(this));
  }
  // WM_DESTROY has normally taken the control down already, and this call then finds nothing to
  // do. Clearing the handle afterwards makes Window() null, which turns later timer, move and
  // EndDialog calls into no-ops.
  DestroyControl();
  platform_->dialog = nullptr;
  return result;
}

void HostDialog::EndDialog(INT_PTR result) {
  // The global scope is needed: inside the class the plain name finds this method, not the Windows
  // function.
  if (platform_ && platform_->dialog) ::EndDialog(platform_->dialog, result);
}

bool HostDialog::CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, int child_id) {
  // Works only from WM_INITDIALOG on, when the dialog's handle is known. From here each failure
  // goes through DestroyControl, which undoes whatever part was built.
  if (!platform_ || !platform_->dialog || !RegisterHostClass()) return false;
  Platform& p = *platform_;
  // The rectangle holds edges while the window takes a size: {10, 20, 310, 220} gives a host 300
  // wide and 200 high at 10, 20. For a child window the menu parameter carries the child
  // identifier.
  p.control_window = CreateWindowExA(0, kHostWindowClass, nullptr, style, rect.left, rect.top,
                                     rect.right - rect.left, rect.bottom - rect.top, p.dialog,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(child_id)),
                                     ThisModule(), nullptr);
  if (!p.control_window) return false;
  void* object = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, &object)) ||
      !object) {
    DestroyControl();
    return false;
  }
  p.ole.reset(static_cast<IOleObject*>(object));
  // The non-throwing form turns a failed allocation into the null tested below, so it takes the
  // same clean-up path as the other failures.
  p.site.reset(new (std::nothrow) ControlSite(this, p.control_window));
  if (!p.site) {
    DestroyControl();
    return false;
  }
  p.site->SetHandler(&Platform::RouteDocumentComplete);
  // A new control with no persisted state.
  UniqueCom<IPersistStreamInit> persist;
  // Not every control offers this interface, so its absence is no error. The initialisation comes
  // before the site is set and the control is activated.
  if (SUCCEEDED(p.ole->QueryInterface(IID_IPersistStreamInit, persist.put_void())) && persist)
    persist->InitNew();
  persist.reset();
  RECT position = rect;
  // The site must be set before the verb, since activation in place asks the site for its window
  // and frame.
  if (FAILED(p.ole->SetClientSite(p.site.get())) ||
      FAILED(p.ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, p.site.get(), 0, p.control_window,
                           &position))) {
    DestroyControl();
    return false;
  }
  void* unknown = nullptr;
  if (FAILED(p.ole->QueryInterface(IID_IUnknown, &unknown)) || !unknown) {
    DestroyControl();
    return false;
  }
  p.control.reset(static_cast<IUnknown*>(unknown));
  // The control's events; without them the page's completion would never be heard.
  UniqueCom<IConnectionPointContainer> container;
  HRESULT hr = p.ole->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (SUCCEEDED(hr) && container) {
    hr = container->FindConnectionPoint(kEventsIid, p.events.put());
    container.reset();
    if (SUCCEEDED(hr) && p.events)
      hr = p.events->Advise(static_cast<IDispatch*>(p.site.get()), &p.cookie);
  }
  // A missing container leaves its failure in hr, and a missing connection point leaves the cookie
  // zero, so the two tests together cover each step of the subscription.
  if (FAILED(hr) || !p.cookie) {
    DestroyControl();
    return false;
  }
  return true;
}

IUnknown* HostDialog::ControlUnknown() const {
  return platform_ ? platform_->control.get() : nullptr;
}

HWND HostDialog::ControlWindow() const {
  return platform_ ? platform_->control_window : nullptr;
}

// Called on WM_DESTROY, after the modal run, on a failed creation and by the destructor. Each step
// tests what it releases and clears it, so a repeated call does nothing.
void HostDialog::DestroyControl() {
  if (!platform_) return;
  Platform& p = *platform_;
  // Events end first, so that closing the control cannot call back into a dialog being torn down.
  // Unadvise needs the cookie, which is cleared only after it.
  if (p.events) {
    if (p.cookie) p.events->Unadvise(p.cookie);
    p.events.reset();
    p.cookie = 0;
  }
  if (p.site) p.site->Disconnect();
  if (p.ole) {
    UniqueCom<IOleInPlaceObject> inplace;
    if (SUCCEEDED(p.ole->QueryInterface(IID_IOleInPlaceObject, inplace.put_void())) && inplace)
      inplace->InPlaceDeactivate();
    inplace.reset();
    p.ole->Close(OLECLOSE_NOSAVE);
    // Control and site hold references to each other. Taking the site away makes the control drop
    // its side, so that the releases below can free both.
    p.ole->SetClientSite(nullptr);
    p.ole.reset();
  }
  p.control.reset();
  p.site.reset();
  // The host window goes last because the control's own window lives inside it and should be
  // closed by the control first.
  if (p.control_window) {
    if (IsWindow(p.control_window)) DestroyWindow(p.control_window);
    p.control_window = nullptr;
  }
}

bool HostDialog::MoveDialog(int x, int y, int width, int height) {
  // Windows sends WM_SIZE from inside the move.
  return Window() && MoveWindow(Window(), x, y, width, height, TRUE);
}

bool HostDialog::MoveControl(int x, int y, int width, int height) {
  if (!ControlWindow() || !MoveWindow(ControlWindow(), x, y, width, height, TRUE)) return false;
  // The control's in-place window follows its host.
  UniqueCom<IOleInPlaceObject> inplace;
  if (platform_->ole &&
      SUCCEEDED(platform_->ole->QueryInterface(IID_IOleInPlaceObject, inplace.put_void())) &&
      inplace) {
    // The rectangle is relative to the host, so its origin stays at zero: MoveControl(10, 20, 300,
    // 200) puts the host at 10, 20 and gives the control {0, 0, 300, 200}.
    RECT r = {0, 0, width, height};
    inplace->SetObjectRects(&r, &r);
  }
  return true;
}

