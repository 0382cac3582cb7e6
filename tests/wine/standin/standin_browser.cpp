// The stand-in browser control: an in-process COM server registered under
// the WebBrowser control's class identifier in the test prefix. It keeps the
// contract the print library relies on (in-place activation, Navigate,
// DocumentComplete per frame and then for the top-level document, ExecWB
// print and preview) and logs what it saw. A test fixture, never shipped.
#include <windows.h>
#include <ole2.h>
#include <winspool.h>
#include <commdlg.h>
#include <docobj.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>

#include <new>
#include <string>
#include <vector>

#include "tests/wine/standin/page_text.h"
#include "tests/wine/standin/standin_config.h"
#include "platform/utf.h"
#include "tests/wine/standin/standin_print.h"

namespace standin {
namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The same identifier as kBrowserClsid, in the text form that the registry path in
// DllRegisterServer needs. The two have to change together: COM finds this module through the
// text, and DllGetClassObject then compares the binary value and answers CLASS_E_CLASSNOTAVAILABLE
// when they differ.
const char kBrowserClsidText[] = "{8856F961-340A-11D0-A96B-00C04FD705A2}";

const char kViewClass[] = "StandInBrowserView";
const char kNotifyClass[] = "StandInBrowserNotify";
const char kPreviewClass[] = "StandInPrintPreview";
const char kPreviewCaption[] = "Stand-In Print Preview";

// Posted by NavigateImpl to the control's own notification window. The number it carries lets
// OnComplete tell a message posted for an earlier navigation from one for the current navigation.
const UINT kMsgComplete = WM_APP + 1;  // wParam: navigation number
const UINT_PTR kDelayTimer = 1;
// 4194304 bytes. A larger page is not read: the navigation still succeeds, but with an empty
// document and source=unreadable in the log.
const DWORD kMaxPageBytes = 4 * 1024 * 1024;

HINSTANCE g_module = nullptr;
// Counts the live Browser and FrameDispatch objects. Together with g_locks it decides
// DllCanUnloadNow. The changes are interlocked because objects may be created in apartments on
// different threads.
LONG g_objects = 0;
LONG g_locks = 0;

LRESULT CALLBACK NotifyProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK PreviewProc(HWND, UINT, WPARAM, LPARAM);

// Registers the three window classes once per load of the module; each Browser constructor calls
// it and later calls return at once. One WNDCLASSA is filled and reused, so the classes differ
// just in procedure and name. g_module must be set before, which DllMain does on process attach.
void RegisterClasses() {
    static bool done = false;
    if (done) return;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.hInstance = g_module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = DefWindowProcA;
    // A window class takes a system colour as its index plus one, so that index 0 can be told from
    // a null brush: COLOR_WINDOW is 5 and 6 is stored.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = kNotifyClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = PreviewProc;
    wc.lpszClassName = kPreviewClass;
    RegisterClassA(&wc);
    done = true;
}

// Turns a command's input argument into one log field. A variant that refers to another is
// followed to the value behind it, so a by-reference VT_I4 of 2 logs as "VT_I4:2", the same as a
// direct one. A null pointer logs as "none", which keeps it apart from VT_EMPTY. Types without a
// case are logged by number, without their value.
std::string VariantText(const VARIANT* v) {
    if (!v) return "none";
    switch (V_VT(v)) {
        case VT_EMPTY: return "VT_EMPTY";
        case VT_NULL: return "VT_NULL";
        case VT_I2: return "VT_I2:" + std::to_string(V_I2(v));
        case VT_I4: return "VT_I4:" + std::to_string(V_I4(v));
        case VT_BSTR: return "VT_BSTR:" + LogQuote(Narrow(V_BSTR(v)));
        case VT_VARIANT | VT_BYREF: return VariantText(V_VARIANTREF(v));
        default: return "VT_" + std::to_string(V_VT(v));
    }
}

// The dispatch interface of an inner frame: an object of its own, so its COM
// identity differs from the control's.
class FrameDispatch final : public IDispatch {
public:
    // The count of references starts at 1 and belongs to the creator. OnComplete stores that first
    // reference in Browser::frames_, and ReleaseFrames gives it back.
    FrameDispatch() { InterlockedIncrement(&g_objects); }
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The result is kept in a local because the object, and refs_ with it, may be gone by the
        // time the value is returned.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            delete this;
            InterlockedDecrement(&g_objects);
        }
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // The object answers no property or method. A sink gets it as the source of a frame's
    // DocumentComplete and can compare its identity with the control's to tell a frame from the
    // top-level document.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    LONG refs_ = 1;
};

class Browser;

// The DWebBrowserEvents2 connection point; lives inside the control.
class EventsPoint : public IConnectionPoint {
public:
    // Keeps a plain pointer to the control without taking a reference. The point is a member of
    // the control, so a counted reference here would be a cycle that keeps the control from being
    // destroyed.
    explicit EventsPoint(Browser* owner) : owner_(owner) {}
    ~EventsPoint() { UnadviseAll(); }
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // Accepts a sink that answers to the event interface itself or, failing that, to IDispatch,
    // since events are delivered through Invoke. The reference that QueryInterface hands out is
    // the one stored in sinks_, so no further AddRef is needed. Cookies count up from 1 and are
    // not reused after an Unadvise.
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        IDispatch* disp = nullptr;
        if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&disp))) &&
            FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)))) {
            return CONNECT_E_CANNOTCONNECT;
        }
        sinks_.push_back(Sink{++last_cookie_, disp});
        *cookie = last_cookie_;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        for (size_t i = 0; i < sinks_.size(); ++i) {
            if (sinks_[i].cookie == cookie) {
                IDispatch* disp = sinks_[i].disp;
                // The entry leaves the list before the sink is released. Release can run the
                // sink's own code, which may call back into this connection point and must not
                // find a half-removed entry.
                sinks_.erase(sinks_.begin() + i);
                disp->Release();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // Calls every sink with the event; a sink may unadvise from inside.
    void Fire(DISPID id, DISPPARAMS* params) {
        // The sinks are copied with a reference of their own before the first call, so a change of
        // sinks_ from inside a sink cannot disturb the loop. With sinks A and B, if A unadvises B
        // during its call, B still gets this event but not the next one. A sink added during the
        // event first hears the following one.
        std::vector<IDispatch*> now;
        for (const Sink& s : sinks_) {
            s.disp->AddRef();
            now.push_back(s.disp);
        }
        for (IDispatch* d : now) {
            d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
            d->Release();
        }
    }
    // Empties the list by a swap before the first Release, so that a sink calling back sees no
    // connections left. The control's destructor calls it, and the call from ~EventsPoint then
    // finds an empty list.
    void UnadviseAll() {
        std::vector<Sink> old;
        old.swap(sinks_);
        for (const Sink& s : old) s.disp->Release();
    }

private:
    struct Sink {
        DWORD cookie;
        IDispatch* disp;
    };
    Browser* owner_;
    std::vector<Sink> sinks_;
    DWORD last_cookie_ = 0;
};

class Browser final : public IWebBrowser2,
                public IOleObject,
                public IOleInPlaceObject,
                public IOleInPlaceActiveObject,
                public IOleControl,
                public IConnectionPointContainer,
                public IPersistStreamInit,
                public IViewObject2,
                public IOleCommandTarget {
public:
    Browser() : events_(this) {
        InterlockedIncrement(&g_objects);
        RegisterClasses();
    }
    // Runs when the last reference goes. An open preview holds a reference of its own, so the
    // control normally gets here after the preview has closed. Destroying notify_ also drops its
    // timer and its queued messages, so NotifyProc is not called later with the address of a
    // deleted object.
    ~Browser() {
        ClosePreview();
        if (notify_) DestroyWindow(notify_);
        DeactivateInPlace();
        events_.UnadviseAll();
        ReleaseFrames();
        if (client_site_) client_site_->Release();
        if (view_sink_) view_sink_->Release();
        InterlockedDecrement(&g_objects);
    }

    IUnknown* Identity() { return static_cast<IWebBrowser2*>(this); }

    // ---- IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Several bases derive from IUnknown and each cast yields a different address. IUnknown
        // has to give the same pointer on each request, because COM compares those pointers to
        // decide whether two interfaces belong to one object. IDispatch shares the IWebBrowser2
        // pointer, which is also what the top-level DocumentComplete passes.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, IID_IWebBrowser) || IsEqualIID(riid, IID_IWebBrowserApp) ||
            IsEqualIID(riid, IID_IWebBrowser2)) {
            *out = static_cast<IWebBrowser2*>(this);
        } else if (IsEqualIID(riid, IID_IOleObject)) {
            *out = static_cast<IOleObject*>(this);
        } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject)) {
            *out = static_cast<IOleInPlaceObject*>(this);
        } else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject)) {
            *out = static_cast<IOleInPlaceActiveObject*>(this);
        } else if (IsEqualIID(riid, IID_IOleControl)) {
            *out = static_cast<IOleControl*>(this);
        } else if (IsEqualIID(riid, IID_IConnectionPointContainer)) {
            *out = static_cast<IConnectionPointContainer*>(this);
        } else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit)) {
            *out = static_cast<IPersistStreamInit*>(this);
        } else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2)) {
            *out = static_cast<IViewObject2*>(this);
        } else if (IsEqualIID(riid, IID_IOleCommandTarget)) {
            *out = static_cast<IOleCommandTarget*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is kept in a local, because after the delete refs_ can no longer be read.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return n;
    }

    // ---- IDispatch: the control is driven through its vtable only.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

    // ---- IWebBrowser
    STDMETHODIMP GoBack() override { return E_NOTIMPL; }
    STDMETHODIMP GoForward() override { return E_NOTIMPL; }
    STDMETHODIMP GoHome() override { return E_NOTIMPL; }
    STDMETHODIMP GoSearch() override { return E_NOTIMPL; }
    STDMETHODIMP Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
    STDMETHODIMP Refresh() override { return E_NOTIMPL; }
    STDMETHODIMP Refresh2(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP Stop() override {
        // The new number makes a posted completion stale. A delay timer may still be running and
        // its handler passes the current number, so clearing loading_ below is what stops that
        // path. complete_ stays as it was: stopping after the page has loaded leaves it printable,
        // while stopping during a load leaves no usable document.
        ++navigation_;  // a pending completion is dropped
        loading_ = false;
        return S_OK;
    }
    STDMETHODIMP get_Application(IDispatch** out) override { return SelfDispatch(out); }
    STDMETHODIMP get_Parent(IDispatch** out) override { return SelfDispatch(out); }
    STDMETHODIMP get_Container(IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Document(IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL* out) override {
        if (!out) return E_POINTER;
        *out = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP get_Type(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Left(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Left(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Top(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Top(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Width(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Width(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Height(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Height(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_LocationName(BSTR* out) override { return CopyText(doc_.title, out); }
    STDMETHODIMP get_LocationURL(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = SysAllocString(address_wide_.c_str());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP get_Busy(VARIANT_BOOL* out) override {
        if (!out) return E_POINTER;
        *out = loading_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // ---- IWebBrowserApp
    STDMETHODIMP Quit() override { return E_NOTIMPL; }
    STDMETHODIMP ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_FullName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Path(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_StatusText(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StatusText(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_ToolBar(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ToolBar(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    // ---- IWebBrowser2
    STDMETHODIMP Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers) override {
        // Script-style callers pass the address as a variant that refers to another one. One level
        // of reference is followed, and what remains must be a string or the call ends with
        // E_INVALIDARG.
        if (url && V_VT(url) == (VT_VARIANT | VT_BYREF)) url = V_VARIANTREF(url);
        if (!url || V_VT(url) != VT_BSTR) return E_INVALIDARG;
        return Navigate(V_BSTR(url), flags, target, post, headers);
    }
    // Reports the two print commands as supported at any time and as enabled once a document is
    // complete: the flags are 1 before the load ends and 3 after it. Other commands give 0.
    // ExecWBImpl applies the same condition and refuses with OLECMDERR_E_DISABLED.
    STDMETHODIMP QueryStatusWB(OLECMDID cmd, OLECMDF* out) override {
        if (!out) return E_POINTER;
        *out = (cmd == OLECMDID_PRINT || cmd == OLECMDID_PRINTPREVIEW)
                   ? static_cast<OLECMDF>(OLECMDF_SUPPORTED | (complete_ ? OLECMDF_ENABLED : 0))
                   : static_cast<OLECMDF>(0);
        return S_OK;
    }
    STDMETHODIMP ExecWB(OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) override;
    STDMETHODIMP ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ReadyState(READYSTATE* out) override {
        if (!out) return E_POINTER;
        *out = complete_ ? READYSTATE_COMPLETE : (loading_ ? READYSTATE_LOADING : READYSTATE_UNINITIALIZED);
        return S_OK;
    }
    STDMETHODIMP get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }

    // ---- IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        // The new site gets its reference before the old one loses its own. If the host passes the
        // site already held, and this is its last reference, the other order would destroy the
        // site before it is stored again.
        if (site) site->AddRef();
        if (client_site_) client_site_->Release();
        client_site_ = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** out) override {
        if (!out) return E_POINTER;
        *out = client_site_;
        if (client_site_) client_site_->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // The save option is ignored, as there is nothing to save. The preview goes first, which also
    // enables its owner window again. Closing it drops the reference it held, so the caller needs
    // one of its own for the length of this call.
    STDMETHODIMP Close(DWORD) override {
        ClosePreview();
        DeactivateInPlace();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = kBrowserClsid;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        // The extent is kept for GetExtent alone and does not resize the view; SetObjectRects does
        // that. It is 0 by 0 until a host sets it, and aspects other than the content are refused.
        if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
        extent_ = *size;
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
        if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
        *size = extent_;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        // Tells the host to set the client site before anything else and to activate the control
        // as soon as it is visible. DoVerbImpl depends on the first of these when it is called
        // without a site, because it then falls back to client_site_.
        if (!status) return E_POINTER;
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                  OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = view_;
        // There is a window just while the control is active in place. Before that and after
        // DeactivateInPlace the caller gets null and E_FAIL.
        return view_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        DeactivateInPlace();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override {
        // Converts corners to a position and a size: {10, 20, 110, 70} becomes a 100 by 50 window
        // at 10, 20. The clipping rectangle is ignored. Without a view the call does nothing and
        // still succeeds, and DoVerbImpl takes its rectangle from the verb or the site.
        if (pos && view_) MoveWindow(view_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // S_FALSE means the key was not handled, so the host goes on to process the message itself.
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // ---- IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

    // ---- IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        *out = &events_;
        // The point shares the control's reference count: its AddRef and Release forward to the
        // owner. Counting on the control here therefore matches the Release that the caller later
        // makes on the point.
        AddRef();
        return S_OK;
    }

    // ---- IPersistStreamInit: the control has no persisted state.
    STDMETHODIMP GetClassID(CLSID* out) override { return GetUserClassID(out); }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        size->QuadPart = 0;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }

    // ---- IViewObject2
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                      ULONG_PTR) override {
        // Draws the current document straight into the caller's device context, so it also works
        // while the control has no window. PaintPage gives the preview window the same picture.
        if (!dc || !bounds) return E_INVALIDARG;
        RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        PaintPreview(dc, r, doc_);
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override {
        // As in SetClientSite, the new sink is referenced before the old one is released, so
        // passing the same sink twice does not destroy it in between.
        if (sink) sink->AddRef();
        if (view_sink_) view_sink_->Release();
        view_sink_ = sink;
        view_aspects_ = aspects;
        view_flags_ = flags;
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
        // Each output is optional. A sink handed out carries a reference that the caller must
        // release.
        if (aspects) *aspects = view_aspects_;
        if (flags) *flags = view_flags_;
        if (sink) {
            *sink = view_sink_;
            if (view_sink_) view_sink_->AddRef();
        }
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        return GetExtent(aspect, size);
    }

    // ---- IOleCommandTarget: the same commands as ExecWB.
    STDMETHODIMP QueryStatus(const GUID* group, ULONG n, OLECMD* cmds, OLECMDTEXT*) override {
        // A null group means the standard OLECMDID numbers, the same ones QueryStatusWB takes.
        // Each array entry is answered by itself, and a null array succeeds without doing
        // anything.
        if (group) return OLECMDERR_E_UNKNOWNGROUP;
        for (ULONG i = 0; cmds && i < n; ++i) {
            OLECMDF f;
            QueryStatusWB(static_cast<OLECMDID>(cmds[i].cmdID), &f);
            cmds[i].cmdf = f;
        }
        return S_OK;
    }
    STDMETHODIMP Exec(const GUID* group, DWORD cmd, DWORD option, VARIANT* in, VARIANT* out) override {
        if (group) return OLECMDERR_E_UNKNOWNGROUP;
        return ExecWB(static_cast<OLECMDID>(cmd), static_cast<OLECMDEXECOPT>(option), in, out);
    }

    // Called from the notification window.
    void OnComplete(WPARAM navigation);
    void OnPreviewClosing();
    void OnPreviewDestroyed();
    WPARAM CurrentNavigation() const { return navigation_; }
    void PaintPage(HDC dc, const RECT& r) const { PaintPreview(dc, r, doc_); }

private:
    HRESULT SelfDispatch(IDispatch** out) {
        if (!out) return E_POINTER;
        *out = static_cast<IWebBrowser2*>(this);
        AddRef();
        return S_OK;
    }
    static HRESULT CopyText(const std::string& text, BSTR* out) {
        if (!out) return E_POINTER;
        // Length -1 makes the count include the terminating zero, so "abc" gives 4. If the
        // conversion fails, n is 0 and the buffer is a single zero, which yields an empty string
        // and not an error.
        const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::vector<wchar_t> w(n > 0 ? n : 1, 0);
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w.data(), n);
        *out = SysAllocString(w.data());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Created on first use, by the first navigation that is not refused. It is a message-only
    // window, so it is not shown, and the host's ordinary message loop delivers its messages. The
    // control's address in its user data is how NotifyProc finds the object. The result is null
    // when the window could not be created.
    HWND NotifyWindow() {
        if (!notify_) {
            notify_ = CreateWindowExA(0, kNotifyClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
            if (notify_) SetWindowLongPtrA(notify_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
        return notify_;
    }
    // The host's top-level window, found from the in-place site.
    HWND HostRoot() {
        HWND w = nullptr;
        IOleInPlaceSite* ips = nullptr;
        // The in-place site is preferred, then the client site, then the parent of the view, so an
        // owner can be found even when the host activated the control with just a parent window.
        // Both site branches leave one reference in ips, or null. GA_ROOT climbs from a child
        // window to the top-level one, which is the window a dialog has to disable.
        if (place_site_) {
            ips = place_site_;
            ips->AddRef();
        } else if (client_site_) {
            client_site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ips));
        }
        if (ips) {
            ips->GetWindow(&w);
            ips->Release();
        }
        if (!w && view_) w = GetParent(view_);
        return w ? GetAncestor(w, GA_ROOT) : nullptr;
    }
    void DeactivateInPlace() {
        if (view_) {
            DestroyWindow(view_);
            view_ = nullptr;
        }
        if (place_site_) {
            // The member is cleared before the site is told. The host may call back from
            // OnInPlaceDeactivate, and a second pass through here then finds nothing left to do,
            // so the site gets one notice and one Release for each activation.
            IOleInPlaceSite* s = place_site_;
            place_site_ = nullptr;
            s->OnInPlaceDeactivate();
            s->Release();
        }
    }
    void ReleaseFrames() {
        for (FrameDispatch* f : frames_) f->Release();
        frames_.clear();
    }
    void ClosePreview() {
        // Sent and not posted, so when this returns PreviewProc has run through WM_CLOSE and
        // WM_DESTROY, and preview_ is null again.
        if (preview_) SendMessageA(preview_, WM_CLOSE, 0, 0);
    }
    HRESULT DoVerbImpl(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos);
    HRESULT NavigateImpl(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers);
    HRESULT ExecWBImpl(OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT* out);
    void FireDocumentComplete(IDispatch* disp, const std::wstring& url);
    HRESULT Print(OLECMDEXECOPT option);
    HRESULT Preview();

    LONG refs_ = 1;
    EventsPoint events_;
    IOleClientSite* client_site_ = nullptr;
    // Set while the control is active through a site, with one reference held. It stays null when
    // the view was created in a bare parent window.
    IOleInPlaceSite* place_site_ = nullptr;
    IAdviseSink* view_sink_ = nullptr;
    DWORD view_aspects_ = 0, view_flags_ = 0;
    SIZEL extent_ = {0, 0};
    HWND view_ = nullptr;
    HWND notify_ = nullptr;
    HWND preview_ = nullptr;
    // The window disabled for the length of the preview. OnPreviewClosing or OnPreviewDestroyed,
    // whichever comes first, enables it and sets this to null, so it is handled once.
    HWND preview_owner_ = nullptr;
    std::string address_;        // in the code page, for the log and the patterns
    std::wstring address_wide_;  // as given, for the events, the page's file and the header
    PageDocument doc_;
    // The frame objects of the completed page, one reference each, in page order. Empty from the
    // start of a navigation until OnComplete.
    std::vector<FrameDispatch*> frames_;
    // Raised by each accepted navigation and by Stop. It is a WPARAM because it travels as the
    // wParam of kMsgComplete.
    WPARAM navigation_ = 0;
    // loading_ and complete_ are not true at the same time. Navigate sets the first and clears the
    // second, OnComplete swaps them, and Stop clears the first alone.
    bool loading_ = false;
    bool complete_ = false;

    friend class EventsPoint;
};

STDMETHODIMP EventsPoint::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    // The connection point is a COM object with an identity of its own, so it does not answer to
    // the control's interfaces. Those are reached through GetConnectionPointContainer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) EventsPoint::AddRef() { return owner_->AddRef(); }
STDMETHODIMP_(ULONG) EventsPoint::Release() { return owner_->Release(); }
STDMETHODIMP EventsPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = owner_;
    owner_->AddRef();
    return S_OK;
}

// No exception leaves a method of the control: each entry point is guarded.
STDMETHODIMP Browser::DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) {
    try {
        return DoVerbImpl(verb, msg, site, index, parent, pos);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP Browser::Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers) {
    try {
        return NavigateImpl(url, flags, target, post, headers);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP Browser::ExecWB(OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) {
    try {
        return ExecWBImpl(cmd, option, in, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Activates the control in place. The sequence is: ask the site, announce the activation, learn
// the host window and rectangle, create the view, keep the site. Once OnInPlaceActivate has been
// called, each failing path calls OnInPlaceDeactivate, so the host's view of the state stays
// balanced.
HRESULT Browser::DoVerbImpl(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) {
    LogLine("verb id=" + std::to_string(verb));
    switch (verb) {
        case OLEIVERB_HIDE:
            if (view_) ShowWindow(view_, SW_HIDE);
            return S_OK;
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE:
            break;
        default:
            return OLEOBJ_S_INVALIDVERB;
    }
    // Already active: the view is shown again, for example after OLEIVERB_HIDE, and the site is
    // not told a second time.
    if (view_) {
        ShowWindow(view_, SW_SHOW);
        return S_OK;
    }
    if (!site) site = client_site_;
    IOleInPlaceSite* ips = nullptr;
    if (site) site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ips));
    RECT r = {0, 0, 0, 0};
    if (pos) r = *pos;
    HWND host = nullptr;
    if (ips) {
        if (ips->CanInPlaceActivate() != S_OK) {
            ips->Release();
            return E_FAIL;
        }
        ips->OnInPlaceActivate();
        ips->GetWindow(&host);
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* doc = nullptr;
        RECT p, c;
        OLEINPLACEFRAMEINFO info;
        memset(&info, 0, sizeof info);
        info.cb = sizeof info;
        // A rectangle given with the verb wins over the site's. The site's p is read just when
        // GetWindowContext succeeded, because it is uninitialised otherwise. With neither, the
        // view is created 0 by 0 and waits for SetObjectRects.
        if (SUCCEEDED(ips->GetWindowContext(&frame, &doc, &p, &c, &info)) && !pos) r = p;
        if (frame) frame->Release();
        if (doc) doc->Release();
    }
    // The site's window comes first. The verb's parent argument serves hosts that offer no
    // in-place site or whose site names no window.
    if (!host) host = parent;
    if (!host) {
        if (ips) {
            ips->OnInPlaceDeactivate();
            ips->Release();
        }
        return E_UNEXPECTED;
    }
    view_ = CreateWindowExA(0, kViewClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, host, nullptr, g_module, nullptr);
    if (!view_) {
        if (ips) {
            ips->OnInPlaceDeactivate();
            ips->Release();
        }
        return E_FAIL;
    }
    place_site_ = ips;  // keeps the reference
    return S_OK;
}

HRESULT Browser::NavigateImpl(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    const std::string address = Narrow(url);
    const Config cfg = ReadConfig();
    // Tested before any member changes, so a refused navigation leaves the earlier document, its
    // frames and even its pending completion as they were. The caller learns of it from
    // E_ACCESSDENIED, and no event follows.
    if (MatchesPattern(cfg.refuse, address)) {
        LogLine("navigate address=" + LogQuote(address) + " result=refused");
        return E_ACCESSDENIED;
    }
    HWND notify = NotifyWindow();
    if (!notify) {
        LogLine("navigate address=" + LogQuote(address) + " result=no-window");
        return E_FAIL;
    }
    // A navigation replaces the previous document and drops its pending completion.
    ++navigation_;
    KillTimer(notify, kDelayTimer);
    ReleaseFrames();
    address_ = address;
    address_wide_ = url ? url : L"";
    doc_ = PageDocument();
    complete_ = false;
    loading_ = true;

    // The source goes into the log. "not-local" means no file was sought, "unreadable" that
    // opening, size or reading failed, "file" that the page was parsed. In the first two cases the
    // document stays empty, yet the navigation goes on and completes.
    std::string path, source = "not-local";
    if (LocalPathFromAddress(address, &path)) {
        source = "unreadable";
        // A path the code page cannot hold is opened by its UTF-16 form.
        std::string utf8_path;
        HANDLE f = INVALID_HANDLE_VALUE;
        if (AnsiHolds(address_wide_.c_str())) {
            f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        } else if (LocalPathFromAddress(Utf8(address_wide_.c_str()), &utf8_path)) {
            f = CreateFileW(Wide(utf8_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
        }
        if (f != INVALID_HANDLE_VALUE) {
            const DWORD size = GetFileSize(f, nullptr);
            // INVALID_FILE_SIZE is tested by name although the limit would exclude it too. An
            // empty file is valid: the read is skipped and an empty text is parsed.
            if (size != INVALID_FILE_SIZE && size <= kMaxPageBytes) {
                std::string html(size, '\0');
                DWORD got = 0;
                if (size == 0 || (ReadFile(f, &html[0], size, &got, nullptr) && got == size)) {
                    doc_ = ParsePage(html);
                    source = "file";
                }
            }
            CloseHandle(f);
        }
    }
    // A configured frame count replaces the page's own. With one frame in the page, a count of 3
    // adds two "about:blank" entries and a count of 0 removes the one there.
    if (cfg.frames_set) doc_.frame_srcs.resize(cfg.frames, "about:blank");
    LogLine("navigate address=" + LogQuote(address) + " result=ok source=" + source +
            " title=" + LogQuote(doc_.title) + " frames=" + std::to_string(doc_.frame_srcs.size()) +
            " paragraphs=" + std::to_string(doc_.paragraphs.size()));

    // The page completes later, from the host's message loop.
    if (cfg.delay_ms > 0) {
        // With a delay, the timer takes the place of the message and uses one fixed identifier. In
        // both cases Navigate returns before the first event, so the host has to pump messages to
        // see the page complete.
        SetTimer(notify, kDelayTimer, cfg.delay_ms, nullptr);
    } else {
        PostMessageA(notify, kMsgComplete, navigation_, 0);
    }
    return S_OK;
}

// Sends one DocumentComplete to the connected sinks. disp is borrowed: args[1] is not cleared,
// because VariantClear would release a reference that was not taken here. address owns the string
// and must outlive the call, since args[0] points to it.
void Browser::FireDocumentComplete(IDispatch* disp, const std::wstring& url) {
    VARIANT address;
    VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = SysAllocString(url.c_str());
    // Arguments in reverse order: rgvarg[1] = pDisp, rgvarg[0] = URL (by reference).
    VARIANTARG args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&args[0]) = &address;
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = disp;
    DISPPARAMS params = {args, nullptr, 2, 0};
    events_.Fire(DISPID_DOCUMENTCOMPLETE, &params);
    VariantClear(&address);
}

void Browser::OnComplete(WPARAM navigation) {
    // The number drops messages from navigations since replaced. The loading_ test covers the
    // timer, which passes the current number even after Stop, and keeps one navigation from
    // completing twice.
    if (navigation != navigation_ || !loading_) return;  // superseded or stopped
    // A sink may release the control while the events run.
    struct Hold {
        Browser* b;
        explicit Hold(Browser* self) : b(self) { b->AddRef(); }
        ~Hold() { b->Release(); }
    } hold(this);
    // The state changes before the first event, so a sink may print from inside DocumentComplete.
    // That includes the events of the frames, which come before the top-level one.
    loading_ = false;
    complete_ = true;
    for (size_t i = 0; i < doc_.frame_srcs.size(); ++i) frames_.push_back(new FrameDispatch);
    // A sink may start another navigation, which empties frames_ and replaces doc_. The loops
    // therefore run over copies, each frame with a further reference that Drop returns on any way
    // out. Hold is declared earlier and so is destroyed later, after the frames have been
    // released.
    const std::vector<std::string> srcs = doc_.frame_srcs;
    const std::vector<FrameDispatch*> frames = frames_;
    for (FrameDispatch* f : frames) f->AddRef();
    struct Drop {
        const std::vector<FrameDispatch*>& list;
        ~Drop() {
            for (FrameDispatch* f : list) f->Release();
        }
    } drop{frames};
    // The number is compared again before each event. If the sink navigates or stops during frame
    // 1 of 3, frames 2 and 3 and the top-level event are not sent.
    for (size_t i = 0; i < frames.size() && navigation == navigation_; ++i) {
        const std::string url = srcs[i].empty() ? std::string("about:blank") : srcs[i];
        LogLine("document-complete frame=" + std::to_string(i + 1) + " url=" + LogQuote(url));
        FireDocumentComplete(frames[i], Wide(Utf8FromAnsi(url)));
    }
    if (navigation == navigation_) {
        LogLine("document-complete frame=top url=" + LogQuote(address_));
        FireDocumentComplete(static_cast<IWebBrowser2*>(this), address_wide_);
    }
}

HRESULT Browser::ExecWBImpl(OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT*) {
    const Config cfg = ReadConfig();
    // Each command takes a number, including one that is then refused or unsupported. A configured
    // fail_command counts those too: with 2, the second command fails whatever it is. The value 0
    // turns this off.
    const DWORD number = NextCommandNumber();
    LogLine("command id=" + std::to_string(cmd) + " option=" + std::to_string(option) + " input=" + VariantText(in) +
            " number=" + std::to_string(number));
    HRESULT hr;
    if (cfg.fail_command != 0 && number == cfg.fail_command) {
        hr = E_FAIL;
        LogLine("command-failed number=" + std::to_string(number) + " reason=configured");
    } else if (cmd != OLECMDID_PRINT && cmd != OLECMDID_PRINTPREVIEW) {
        hr = OLECMDERR_E_NOTSUPPORTED;
    } else if (!complete_) {
        hr = OLECMDERR_E_DISABLED;  // no document loaded
    } else if (cmd == OLECMDID_PRINT) {
        hr = Print(option);
    } else {
        hr = Preview();
    }
    // Written once for each outcome, after the command's own lines, so the log brackets what Print
    // or Preview recorded between "command" and "command-result".
    LogLine("command-result id=" + std::to_string(cmd) + " hr=" + Hex32(static_cast<unsigned long>(hr)));
    return hr;
}

HRESULT Browser::Print(OLECMDEXECOPT option) {
    const Config cfg = ReadConfig();
    PrintTarget target;
    // Just this option prints without asking, on the default printer with its stored settings. Any
    // other option opens the print dialog.
    if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
        target.printer = DefaultPrinterName();
        if (!PrinterDefaults(target.printer, &target.devmode)) {
            LogLine("printer name=" + LogQuote(target.printer) + " result=cannot-open");
            return E_FAIL;
        }
        if (const DEVMODEW* dm = TargetDevMode(target)) {
            // Without DM_COPIES the field has no meaning, and a count of 0 or 1 leaves the
            // target's initial value.
            if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 1) target.copies = dm->dmCopies;
        }
    } else {
        PRINTDLGW pd;
        memset(&pd, 0, sizeof pd);
        pd.lStructSize = sizeof pd;
        // The host's top-level window owns the dialog, which disables it while the dialog is open.
        // The flags below switch off the selection and page-range choices, so no range has to be
        // read back.
        pd.hwndOwner = HostRoot();
        pd.Flags = PD_NOSELECTION | PD_NOPAGENUMS;
        pd.nCopies = 1;
        LogLine("print-dialog open");
        if (!PrintDlgW(&pd)) {
            // PrintDlgW returns FALSE for a cancel and for a failure alike. An extended error of 0
            // means the user cancelled, which the caller gets as OLECMDERR_E_CANCELED and not as
            // E_FAIL. Memory handles that the dialog may have left must be freed in both cases.
            const DWORD err = CommDlgExtendedError();
            LogLine(std::string("print-dialog ") + (err ? "error=" + Hex32(err) : "cancelled"));
            if (pd.hDevMode) GlobalFree(pd.hDevMode);
            if (pd.hDevNames) GlobalFree(pd.hDevNames);
            return err ? E_FAIL : OLECMDERR_E_CANCELED;
        }
        if (pd.hDevNames) {
            if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
                // The offset counts characters from the start of DEVNAMES and not bytes, so it is
                // added to a WCHAR pointer.
                target.printer = Utf8FromUtf16(reinterpret_cast<const WCHAR*>(names) + names->wDeviceOffset);
                GlobalUnlock(pd.hDevNames);
            }
            GlobalFree(pd.hDevNames);
        }
        if (pd.hDevMode) {
            if (const auto* dm = static_cast<const DEVMODEW*>(GlobalLock(pd.hDevMode))) {
                const BYTE* start = reinterpret_cast<const BYTE*>(dm);
                // The driver's private data follows the public structure, so both lengths are
                // copied. With a dmSize of 220 and a dmDriverExtra of 100, 320 bytes are kept.
                target.devmode.assign(start, start + dm->dmSize + dm->dmDriverExtra);
                GlobalUnlock(pd.hDevMode);
            }
            GlobalFree(pd.hDevMode);
        }
        // The count may come back in nCopies or in the DEVMODE, depending on who handles copies.
        // The larger is used: nCopies 1 with dmCopies 3 gives 3. They are not multiplied, and the
        // result is at least 1.
        int copies = pd.nCopies;
        if (const DEVMODEW* dm = TargetDevMode(target)) {
            if ((dm->dmFields & DM_COPIES) && dm->dmCopies > copies) copies = dm->dmCopies;
        }
        target.copies = copies > 0 ? copies : 1;
        LogLine("print-dialog printer=" + LogQuote(target.printer) + " copies=" + std::to_string(target.copies));
    }
    LogTarget("printer", target);
    const PageSetup setup = ReadPageSetup();
    if (target.printer.empty()) {
        LogLine("spool-failed reason=no-printer");
        return E_FAIL;
    }
    // Checked after the target has been logged and the page setup read, so a test without
    // rendering still covers these steps. The command then reports success.
    if (cfg.instant) {
        LogLine("spool-skipped reason=instant printer=" + LogQuote(target.printer));
        return S_OK;
    }
    // The address goes out as UTF-8 made from the wide text, because address_ may have lost
    // characters to the code page.
    return SpoolDocument(doc_, Utf8(address_wide_.c_str()), target, setup);
}

HRESULT Browser::Preview() {
    // One preview for each control. A second request brings the open window forward and takes no
    // further reference, so the single Release in OnPreviewDestroyed stays in balance.
    if (preview_) {
        SetForegroundWindow(preview_);
        return S_OK;
    }
    PrintTarget target;
    target.printer = DefaultPrinterName();
    // The result is not checked: unlike printing, the preview opens even when the default printer
    // has no readable settings.
    PrinterDefaults(target.printer, &target.devmode);
    LogTarget("preview-printer", target);
    ReadPageSetup();
    preview_owner_ = HostRoot();
    preview_ = CreateWindowExA(0, kPreviewClass, kPreviewCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 440,
                               preview_owner_, nullptr, g_module, nullptr);
    if (!preview_) {
        LogLine("preview-failed reason=CreateWindow");
        return E_FAIL;
    }
    // Set after the window exists, so PreviewProc finds no control during creation and skips its
    // calls to it. From here on WM_DESTROY gives back the reference taken on the next line.
    SetWindowLongPtrA(preview_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AddRef();  // the open preview keeps the control alive
    // Disabled just after the window was created, so a failed creation leaves the host usable.
    // This makes the preview act as a modal window, although Preview returns at once and the host
    // keeps its own message loop.
    if (preview_owner_) EnableWindow(preview_owner_, FALSE);
    LogLine("preview-open caption=" + LogQuote(kPreviewCaption) + " owner_disabled=" +
            (preview_owner_ ? "yes" : "no"));
    return S_OK;
}

void Browser::OnPreviewClosing() {
    // The owner is enabled before the preview goes, so activation returns to it.
    HWND owner = preview_owner_;
    // Cleared so that the WM_DESTROY which follows does not enable the owner again or log a second
    // "preview-closed".
    preview_owner_ = nullptr;
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    LogLine("preview-closed");
}

void Browser::OnPreviewDestroyed() {
    // Destroyed without being closed (its owner went first): still give the owner back.
    if (preview_owner_) {
        HWND owner = preview_owner_;
        preview_owner_ = nullptr;
        if (IsWindow(owner)) EnableWindow(owner, TRUE);
        LogLine("preview-closed reason=destroyed");
    }
    // Cleared before the Release, which may delete the control: its destructor calls ClosePreview
    // and must not find a window already being destroyed. Nothing may touch a member after the
    // Release.
    preview_ = nullptr;
    Release();  // the reference the open preview held
}

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // An exception must not pass through the system code that calls a window procedure. It is
    // dropped here, and the message counts as handled.
    try {
        if (msg == kMsgComplete && self) {
            // The control may be deleted during this call, if a sink gave up the last outside
            // reference, and this window goes with it. So nothing after it uses self or hwnd.
            self->OnComplete(wp);
            return 0;
        }
        if (msg == WM_TIMER && wp == kDelayTimer && self) {
            KillTimer(hwnd, kDelayTimer);  // each navigation restarts it, so it is the current one's
            self->OnComplete(self->CurrentNavigation());
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Browser*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_CLOSE:
            if (self) self->OnPreviewClosing();
            // Sends WM_DESTROY before it returns, so the control's reference is given back inside
            // this call. self may be gone afterwards and is not used again.
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            if (self) {
                // The link is cut before the control is told, because OnPreviewDestroyed may
                // delete it. Messages that still arrive for the window then find no control.
                SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                self->OnPreviewDestroyed();
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            // Paints the control's document of the moment: after a navigation during the preview,
            // the next repaint shows the new page. BeginPaint and EndPaint run without a control
            // too, or Windows would keep asking for a repaint.
            if (self) self->PaintPage(dc, r);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

// ---- class factory and module entry points

class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives as long as the module, so the counts are fixed values and nothing is
    // deleted. It does not count in g_objects either: a client that wants the module kept loaded
    // between creations calls LockServer.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // a static object
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            LogLine("create");
            Browser* b = new Browser;
            // The new control starts with one reference and QueryInterface adds the caller's. The
            // Release below drops the first, which leaves the caller with 1, or destroys the
            // control when the interface is not supported.
            const HRESULT hr = b->QueryInterface(riid, out);
            b->Release();
            return hr;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&g_locks);
        else InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

Factory g_factory;

}  // namespace
}  // namespace standin

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Stored before any object can exist. The window classes, the windows and
        // DllRegisterServer depend on it to name this module and not the host program.
        standin::g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, standin::kBrowserClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    return standin::g_factory.QueryInterface(riid, out);
}

HRESULT WINAPI DllCanUnloadNow() {
    // The module may go when no control or frame object lives and no lock is held. An open preview
    // counts through the control that it keeps alive.
    return standin::g_objects == 0 && standin::g_locks == 0 ? S_OK : S_FALSE;
}

// Registers this module as the in-process server of the browser's class.
HRESULT WINAPI DllRegisterServer() {
    char path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(standin::g_module, path, sizeof path);
    // GetModuleFileNameA returns the buffer size when the path was cut, so n equal to 520 is a
    // failure as well as 0. Otherwise n excludes the terminating zero, which is why n + 1 bytes
    // are written below.
    if (n == 0 || n >= sizeof path) return E_FAIL;
    const std::string key = std::string("CLSID\\") + standin::kBrowserClsidText + "\\InprocServer32";
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS) {
        return SELFREG_E_CLASS;
    }
    // COM then creates and calls each control on a single-threaded apartment. The control's
    // members rely on this: they are used without locks, and its window messages arrive on the
    // same thread as its method calls.
    static const char kModel[] = "Apartment";
    LONG r1 = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), n + 1);
    LONG r2 = RegSetValueExA(h, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kModel), sizeof kModel);
    RegCloseKey(h);
    return r1 == ERROR_SUCCESS && r2 == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
