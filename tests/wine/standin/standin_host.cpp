// A host of the stand-in browser control without the print library: a
// minimal OLE site, an event sink and a message pump. It runs the stand-in's
// own tests, and with --bench it drives print requests directly for the
// benchmark that compares the library against the bare control.
//
//   standin_host.exe [filter]                 run the tests (names containing filter)
//   standin_host.exe --bench <count> [page]   time <count> requests, print figures
//                                             (default page: two iframes)
//   standin_host.exe --floor <count> <page> <printer>
//                                             the same, each request also putting a
//                                             request's settings in place on <printer>
//                                             and back with the bare platform calls
//   --bench-real, --floor-real                 as above, the stand-in rendering and
//                                             spooling each page
//
// The stand-in must be registered in the prefix (register.sh). Settings of
// the stand-in are made through HKCU\Software\SuiteTests\StandIn; the tests
// read the stand-in's log back through the LogFile setting.
#include <windows.h>
#include <ole2.h>
#include <winspool.h>
#include <docobj.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/wtest.h"

namespace {

// Hosts the browser control in a bare OLE container and either tests it or times it. main
// registers the DLL, saves the settings and then calls the test runner or Bench. Hosted ties the
// window, Site and Sink to the control; its Start must succeed before Navigate or Print is called,
// and completions are awaited by pumping messages. Tests steer the control through registry values
// that FreshLog resets, and judge it by the completions in Sink and by the log. The Saved classes
// put user and printer state back when they are destroyed.
const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const char kSettingsKey[] = "Software\\SuiteTests\\StandIn";
// These are the user's own print settings, so the tests that write here make a SavedValues first.
const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
// Must equal the caption of the control's preview window, since the preview tests find that window
// by this text.
const char kPreviewCaption[] = "Stand-In Print Preview";

// ---- small helpers

std::wstring Wide(const std::string& s) {
    // The length -1 makes n count the terminator, which the final resize drops: "ab" gives n = 3
    // and a result of length 2. A failed conversion gives an empty string.
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
    w.resize(n > 0 ? n - 1 : 0);
    return w;
}

std::string Narrow(const wchar_t* w) {
    // A null BSTR is a valid empty string, so null has to be accepted here and not passed on to
    // the conversion.
    if (!w) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, w, -1, &s[0], n, nullptr, nullptr);
    s.resize(n > 0 ? n - 1 : 0);
    return s;
}

void SetSetting(const char* name, const std::string& text) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The size of a REG_SZ value includes the terminator, hence the + 1.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
}

void ClearSetting(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        // A value that does not exist is no error here, so a setting can be cleared whether or not
        // it was ever made.
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

void SetPageSetup(const char* name, const std::string& text) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
}

// Puts registry values back as they were when the object was made.
class SavedValues {
public:
    // Copies each named value with its type and raw bytes. A name without a value is kept as
    // absent, so that the destructor deletes whatever was written under it later.
    SavedValues(HKEY root, const char* path, std::vector<std::string> names) : root_(root), path_(path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
        for (const std::string& n : names) {
            Saved v{n, false, 0, {}};
            DWORD size = 0;
            if (key && RegQueryValueExA(key, n.c_str(), nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
                v.data.resize(size);
                v.present = RegQueryValueExA(key, n.c_str(), nullptr, &v.type, v.data.data(), &size) == ERROR_SUCCESS;
            }
            saved_.push_back(v);
        }
        if (key) RegCloseKey(key);
    }
    // Creates the key if it has gone in the meantime, so that the saved values still have a place
    // to return to. The type is written back with the bytes, so a REG_DWORD such as CommandCount
    // does not come back as text.
    ~SavedValues() {
        HKEY key = nullptr;
        if (RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        for (const Saved& v : saved_) {
            if (v.present)
                RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
            else
                RegDeleteValueA(key, v.name.c_str());
        }
        RegCloseKey(key);
    }
    // A copy would write the old values back a second time, at the end of its own life.
    SavedValues(const SavedValues&) = delete;
    SavedValues& operator=(const SavedValues&) = delete;

private:
    struct Saved {
        std::string name;
        // False means the value did not exist, and restoring then means deleting it.
        bool present;
        DWORD type;
        std::vector<BYTE> data;
    };
    HKEY root_;
    std::string path_;
    std::vector<Saved> saved_;
};

std::string TempDir() {
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buf, buf);
    // A result of sizeof buf or more is the length needed and not a path; that case and a failure
    // both fall back to the root of C:.
    std::string dir = (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string("C:\\");
    dir += "standin_host\\";
    // Fails without harm when an earlier call already made the folder. The returned path ends in a
    // backslash, so callers append a file name directly.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string WriteFileText(const std::string& name, const std::string& text) {
    const std::string path = TempDir() + name;
    // CREATE_ALWAYS empties a file left by an earlier test, which lets several tests share the
    // name plain.html.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD w = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
        CloseHandle(f);
    }
    return path;
}

std::string ReadFileText(const std::string& path) {
    std::string text;
    // Sharing for writing as well lets the log be opened while a writer still has it open. A
    // missing file reads as empty text, so LogEvents then reports no events.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        // Steps over the newline, so a final newline adds no empty line: "a\nb\n" gives "a" and
        // "b". Empty lines in the middle are kept.
        start = end + 1;
    }
    return out;
}

// Log lines starting with `event ` (the stand-in writes "event key=value ...").
std::vector<std::string> LogEvents(const std::string& log, const std::string& event) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(ReadFileText(log))) {
        // The space after the name is part of the comparison, so "command" does not pick up
        // "command-failed" lines. The first test accepts an event logged without any values.
        if (l == event || l.compare(0, event.size() + 1, event + " ") == 0) out.push_back(l);
    }
    return out;
}

bool Contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Dispatches messages until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
    // Runs on the thread that owns the windows, as messages are dispatched only there. A done()
    // that always returns false turns this into a pump of fixed length, which tests use to show
    // that no further event arrives.
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // The queue is emptied before done() is asked, so the answer takes in the effect of
        // messages already waiting.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps around to 0 between the two
        // readings.
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeout_ms) return false;
        // Wakes on a message or after 20 ms at most, since done() may depend on something that
        // posts no message here. With 5 ms left it waits only those 5.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeout_ms - spent, 20), QS_ALLINPUT);
    }
}

// ---- the OLE site

class Site final : public IOleClientSite, public IOleInPlaceSite {
public:
    // The window is borrowed: Hosted destroys it, after giving up its own reference to the site.
    explicit Site(HWND window) : window_(window) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Both base interfaces contain an IUnknown, so one of them has to be chosen for good. COM
        // compares objects by this pointer and expects the same one on each query.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *out = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
            *out = static_cast<IOleInPlaceSite*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is copied first because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        // An out pointer is cleared even on failure, as COM callers expect; the site stands alone
        // and belongs to no container.
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override {
        ++activations;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        // There is no frame or document window with menus or toolbars to negotiate, so both come
        // back null. The control gets the whole client area, unclipped, and the host window stands
        // in as the frame for accelerators.
        if (frame) *frame = nullptr;
        if (doc) *doc = nullptr;
        RECT r;
        GetClientRect(window_, &r);
        if (pos) *pos = r;
        if (clip) *clip = r;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = window_;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        ++deactivations;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    int activations = 0;
    int deactivations = 0;

private:
    HWND window_;
    // Starts at 1 for the creator: the reference made by new belongs to Hosted, which releases it
    // in its destructor.
    ULONG refs_ = 1;
};

// One DocumentComplete as the sink saw it.
struct Completion {
    IUnknown* identity;  // compared only, never called (the reference is released)
    std::string url;
};

class Sink final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // An event dispinterface is called through IDispatch alone, so the same pointer serves for
        // DWebBrowserEvents2. Without this match a connection point that asks for its own
        // interface would refuse the sink in Advise.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, DIID_DWebBrowserEvents2)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        // Other events are accepted and dropped; an error here would only tell the control that
        // its sink had failed.
        if (id != DISPID_DOCUMENTCOMPLETE) return S_OK;
        if (!params || params->cArgs != 2) {
            ++malformed;
            return S_OK;
        }
        // Arguments arrive last first: rgvarg[1] is pDisp, rgvarg[0] the URL.
        const VARIANT& disp = params->rgvarg[1];
        const VARIANT* url = &params->rgvarg[0];
        // The URL may come as a string or as a reference to a variant that holds one; a reference
        // is followed one level, so that one check below serves both.
        if (V_VT(url) == (VT_VARIANT | VT_BYREF)) url = V_VARIANTREF(url);
        if (V_VT(&disp) != VT_DISPATCH || !V_DISPATCH(&disp) || !url || V_VT(url) != VT_BSTR) {
            ++malformed;
            return S_OK;
        }
        // pDisp may be any interface of the sender, while only IUnknown pointers can be compared
        // for identity. Hosted::Identity obtains its pointer in the same way, so the two match for
        // the top-level document.
        IUnknown* unk = nullptr;
        V_DISPATCH(&disp)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        if (unk) unk->Release();
        completions.push_back(Completion{unk, Narrow(V_BSTR(url))});
        if (on_complete) on_complete(completions.back());
        return S_OK;
    }

    // Kept in order of arrival and not cleared by a new navigation.
    std::vector<Completion> completions;
    // Counts DocumentComplete events with the wrong number or types of arguments. They are left
    // out of completions, so a test that expects none must check this as well.
    int malformed = 0;
    std::function<void(const Completion&)> on_complete;

private:
    ULONG refs_ = 1;
};

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// The control hosted in a window of ours, as the library's dialog hosts it.
class Hosted {
public:
    // The window class is registered once per process and shared by later hosts. The window is
    // made here, before Start, which reports its absence as E_FAIL.
    Hosted() {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc;
            memset(&wc, 0, sizeof wc);
            wc.lpfnWndProc = HostProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "StandInTestHost";
            RegisterClassA(&wc);
            registered = true;
        }
        // Shaped like the library's host dialog: a captioned popup, off the screen.
        window = CreateWindowExA(WS_EX_DLGMODALFRAME, "StandInTestHost", "Stand-in host",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, -200, -200, 100, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Takes things down in the reverse order of use: the event connection first, so that nothing
    // more is sent to the sink, then the control, then this side's references to sink and site,
    // and the window last. Each pointer is tested because Start may have stopped halfway.
    ~Hosted() {
        if (cp) {
            cp->Unadvise(cookie);
            cp->Release();
        }
        if (browser) browser->Release();
        if (ole) {
            ole->Close(OLECLOSE_NOSAVE);
            // Makes the control let go of the site, since its reference would otherwise keep the
            // site alive after the release below.
            ole->SetClientSite(nullptr);
            ole->Release();
        }
        if (sink) sink->Release();
        if (site) site->Release();
        if (window) DestroyWindow(window);
    }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;

    // Creates, activates and connects the control; S_OK when every step worked.
    HRESULT Start() {
        if (!window) return E_FAIL;
        // IOleObject comes first because the site and the activation go through it; the other
        // interfaces are queried from it. When a later step fails, what was obtained so far stays
        // in the members for the destructor to release.
        HRESULT hr = CoCreateInstance(kBrowserClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void**>(&ole));
        if (FAILED(hr)) return hr;
        site = new Site(window);
        sink = new Sink;
        // The site must be set before the verb is run: in-place activation asks it for the parent
        // window and the rectangle.
        if (FAILED(hr = ole->SetClientSite(site))) return hr;
        RECT r;
        GetClientRect(window, &r);
        if (FAILED(hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &r))) return hr;
        IConnectionPointContainer* cpc = nullptr;
        if (FAILED(hr = ole->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))))
            return hr;
        hr = cpc->FindConnectionPoint(DIID_DWebBrowserEvents2, &cp);
        // The container was needed only for the lookup; the connection point carries its own
        // reference.
        cpc->Release();
        if (FAILED(hr)) return hr;
        if (FAILED(hr = cp->Advise(sink, &cookie))) return hr;
        // Obtained last, so browser is non-null only after every earlier step worked. Navigate and
        // Print use it unchecked and therefore need a Start that succeeded.
        return ole->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    }

    // Returns a pointer for comparison only: the reference is given back at once, and what keeps
    // the object alive is ole.
    IUnknown* Identity() const {
        IUnknown* unk = nullptr;
        if (ole) ole->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        if (unk) unk->Release();
        return unk;
    }

    HRESULT Navigate(const std::string& address) {
        BSTR url = SysAllocString(Wide(address).c_str());
        VARIANT empty;
        VariantInit(&empty);
        // A string variant with a null BSTR is an empty string; it fills the four optional
        // arguments of Navigate, which are the flags, target frame, post data and headers.
        V_VT(&empty) = VT_BSTR;
        V_BSTR(&empty) = nullptr;
        // The result covers only the acceptance of the address. Loading ends later, with the
        // DocumentComplete event that WaitTopLevel looks for.
        const HRESULT hr = browser->Navigate(url, &empty, &empty, &empty, &empty);
        SysFreeString(url);
        return hr;
    }

    // Frames report completion with objects of their own, so only an event that carries the
    // control's identity means that the whole page is done.
    bool TopLevelCompleted() const {
        const IUnknown* me = Identity();
        for (const Completion& c : sink->completions) {
            if (c.identity == me) return true;
        }
        return false;
    }

    // A top-level completion from an earlier navigation satisfies this at once, since the sink
    // keeps its list. A host that loads a second page needs a different test for it.
    bool WaitTopLevel(DWORD timeout_ms = 10000) {
        return PumpUntil([this] { return TopLevelCompleted(); }, timeout_ms);
    }

    // With wait set, the command gets an input variant, which the log shows as input=VT_I2:2;
    // without it no input is passed at all.
    HRESULT Print(OLECMDEXECOPT option, bool wait) {
        VARIANT in;
        VariantInit(&in);
        V_VT(&in) = VT_I2;
        V_I2(&in) = 2;
        return browser->ExecWB(OLECMDID_PRINT, option, wait ? &in : nullptr, nullptr);
    }

    // A test that destroys this window itself must set it to null, or the destructor would destroy
    // the same handle again.
    HWND window = nullptr;
    Site* site = nullptr;
    Sink* sink = nullptr;
    IOleObject* ole = nullptr;
    IWebBrowser2* browser = nullptr;
    IConnectionPoint* cp = nullptr;
    DWORD cookie = 0;
};

// True when the loaded stand-in holds no object (its DllCanUnloadNow says S_OK).
bool StandInHoldsNoObject() {
    // Also false when the DLL is not loaded or lacks the export, so a true answer shows that a
    // loaded DLL was really asked.
    HMODULE m = GetModuleHandleA("standin_browser.dll");
    if (!m) return false;
    using CanUnloadFn = HRESULT(WINAPI*)();
    auto fn = reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(m, "DllCanUnloadNow")));
    return fn && fn() == S_OK;
}

// Each test gets a fresh log and the stand-in's settings cleared.
std::string FreshLog(const char* name) {
    const std::string path = TempDir() + name + ".log";
    // Tests count the lines of an event, so lines left by an earlier run would spoil their
    // figures.
    DeleteFileA(path.c_str());
    const char* settings[] = {"RefuseAddress", "FailCommand", "Frames", "Instant", "DocumentDelay"};
    for (const char* s : settings) ClearSetting(s);
    SetSetting("LogFile", path);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // FailCommand counts from this value: with the counter at 0, a setting of 2 means the
        // second command of the current test.
        DWORD zero = 0;
        RegSetValueExA(key, "CommandCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
        RegCloseKey(key);
    }
    return path;
}

std::string FramesPage() {
    // The frame files go into the same folder as the outer page, because that page names them by
    // relative address. The path returned is that of the outer page.
    WriteFileText("frame_a.html", "<html><head><title>A</title></head><body>frame a</body></html>");
    WriteFileText("frame_b.html", "<html><head><title>B</title></head><body>frame b</body></html>");
    return WriteFileText("frames.html",
                         "<html><head><title>Two frames</title></head><body><p>Outer text</p>"
                         "<iframe src=\"frame_a.html\"></iframe><iframe src=\"frame_b.html\"></iframe>"
                         "</body></html>");
}

// ---- tests

TEST(two_iframes_complete_each_frame_then_the_top_level_document) {
    const std::string log = FreshLog("frames");
    const std::string page = FramesPage();
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    CHECK_EQ(1, h.site->activations);
    HWND view = nullptr;
    IOleInPlaceObject* ipo = nullptr;
    REQUIRE_EQ(S_OK, h.ole->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo)));
    CHECK_EQ(S_OK, ipo->GetWindow(&view));
    ipo->Release();
    // The control has to make its window a direct child of the host, as the site's GetWindow
    // asked.
    CHECK(view != nullptr && GetParent(view) == h.window);

    REQUIRE_EQ(S_OK, h.Navigate(page));
    CHECK_EQ(0u, h.sink->completions.size());  // nothing before the message loop runs
    REQUIRE(h.WaitTopLevel());
    PumpUntil([] { return false; }, 200);  // nothing may follow the top-level event

    const std::vector<Completion>& c = h.sink->completions;
    REQUIRE_EQ(3u, c.size());
    CHECK_EQ(0, h.sink->malformed);
    // Two frames and the page make three events: the frames come first, each with an identity of
    // its own, and the control itself comes last.
    IUnknown* me = h.Identity();
    CHECK(c[0].identity != me);
    CHECK(c[1].identity != me);
    CHECK(c[0].identity != c[1].identity);
    CHECK(c[2].identity == me);
    // A frame reports the address just as its src attribute has it, while the top-level event
    // carries the full path given to Navigate.
    CHECK_EQ(std::string("frame_a.html"), c[0].url);
    CHECK_EQ(std::string("frame_b.html"), c[1].url);
    CHECK_EQ(page, c[2].url);
    CHECK_EQ(3u, LogEvents(log, "document-complete").size());
    const std::vector<std::string> nav = LogEvents(log, "navigate");
    REQUIRE_EQ(1u, nav.size());
    CHECK(Contains(nav[0], "title=\"Two frames\" frames=2"));
}

TEST(control_and_its_frames_are_freed_with_the_host) {
    FreshLog("freed");
    {
        Hosted h;
        REQUIRE_EQ(S_OK, h.Start());
        REQUIRE_EQ(S_OK, h.Navigate(FramesPage()));
        REQUIRE(h.WaitTopLevel());
        // Checked while the control is alive as well, so that the answer after the block is seen
        // to change.
        CHECK(!StandInHoldsNoObject());
    }
    CHECK(StandInHoldsNoObject());
}

TEST(frames_setting_overrides_the_page) {
    const std::string log = FreshLog("frames_override");
    const std::string page = FramesPage();
    // The page has two iframes, so neither 0 nor 4 can come from its content. One more event than
    // frames is expected, for the top-level document: 0 gives 1 and 4 gives 5.
    struct Case {
        const char* frames;
        size_t events;
    } cases[] = {{"0", 1}, {"4", 5}};
    for (const Case& k : cases) {
        SetSetting("Frames", k.frames);
        Hosted h;
        REQUIRE_EQ(S_OK, h.Start());
        REQUIRE_EQ(S_OK, h.Navigate(page));
        REQUIRE(h.WaitTopLevel());
        CHECK_EQ(k.events, h.sink->completions.size());
        CHECK(h.sink->completions.back().identity == h.Identity());
    }
}

TEST(refused_address_fails_and_completes_nothing) {
    const std::string log = FreshLog("refused");
    const std::string page = FramesPage();
    // The file is frames.html, so the pattern matches only if case is ignored. It does not match
    // frame_a.html, which is loaded at the end.
    SetSetting("RefuseAddress", "*frames.HTML");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    const HRESULT hr = h.Navigate(page);
    CHECK(FAILED(hr));
    PumpUntil([] { return false; }, 300);
    CHECK_EQ(0u, h.sink->completions.size());
    const std::vector<std::string> nav = LogEvents(log, "navigate");
    REQUIRE_EQ(1u, nav.size());
    CHECK(Contains(nav[0], "result=refused"));
    // Another address still loads.
    CHECK_EQ(S_OK, h.Navigate(TempDir() + "frame_a.html"));
    CHECK(h.WaitTopLevel());
}

TEST(document_delay_holds_back_the_events) {
    const std::string log = FreshLog("delay");
    SetSetting("DocumentDelay", "700");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
    // The clock starts only after Navigate has returned, when part of the delay may be over, and
    // the tick count is coarse. The limit is therefore 600 ms for a delay of 700.
    const DWORD start = GetTickCount();
    REQUIRE(h.WaitTopLevel());
    CHECK(GetTickCount() - start >= 600);
}

TEST(nth_command_fails_as_configured) {
    const std::string log = FreshLog("failnth");
    // With Instant set, a print that succeeds leaves a spool-skipped line and needs no printer
    // output.
    SetSetting("Instant", "1");
    SetSetting("FailCommand", "2");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
    REQUIRE(h.WaitTopLevel());
    // The three prints are numbered 1, 2 and 3, and only number 2 equals FailCommand. The log must
    // then hold three commands, one failure and two skipped spools.
    CHECK_EQ(S_OK, h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true));
    CHECK(FAILED(h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true)));
    CHECK_EQ(S_OK, h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true));
    const std::vector<std::string> cmds = LogEvents(log, "command");
    REQUIRE_EQ(3u, cmds.size());
    // 6 is OLECMDID_PRINT and 2 is OLECMDEXECOPT_DONTPROMPTUSER; the counter was reset by
    // FreshLog, so the first command is number 1.
    CHECK(Contains(cmds[0], "id=6 option=2 input=VT_I2:2 number=1"));
    CHECK_EQ(1u, LogEvents(log, "command-failed").size());
    CHECK_EQ(2u, LogEvents(log, "spool-skipped").size());
}

TEST(print_before_any_document_is_refused) {
    FreshLog("nodoc");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    // Start only activates the control; without a Navigate there is no document to print.
    CHECK(FAILED(h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true)));
}

TEST(preview_disables_the_host_until_it_is_closed) {
    const std::string log = FreshLog("preview");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
    REQUIRE(h.WaitTopLevel());
    CHECK(IsWindowEnabled(h.window));
    // The call returns while the preview is still open, so the checks below see the host disabled.
    REQUIRE_EQ(S_OK, h.browser->ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, nullptr, nullptr));
    HWND preview = wtest::FindTopWindow(kPreviewCaption);
    REQUIRE(preview != nullptr);
    CHECK(GetWindow(preview, GW_OWNER) == h.window);
    CHECK(!IsWindowEnabled(h.window));
    // The close request is posted, and the pump on the next line lets this thread handle it and
    // waits for the host to be enabled again.
    wtest::Aside closer([preview] { PostMessageA(preview, WM_CLOSE, 0, 0); });
    CHECK(PumpUntil([&h] { return IsWindowEnabled(h.window) != FALSE; }, 5000));
    closer.Join(5000);
    CHECK(!IsWindow(preview));
    CHECK_EQ(1u, LogEvents(log, "preview-open").size());
    CHECK_EQ(1u, LogEvents(log, "preview-closed").size());
}

TEST(preview_whose_owner_goes_first_lets_go_of_the_control) {
    const std::string log = FreshLog("preview_owner_gone");
    {
        Hosted h;
        REQUIRE_EQ(S_OK, h.Start());
        REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
        REQUIRE(h.WaitTopLevel());
        REQUIRE_EQ(S_OK, h.browser->ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, nullptr, nullptr));
        HWND preview = wtest::FindTopWindow(kPreviewCaption);
        REQUIRE(preview != nullptr);
        DestroyWindow(h.window);  // owned windows go with their owner
        // Keeps the destructor of Hosted from destroying the window a second time.
        h.window = nullptr;
        CHECK(!IsWindow(preview));
        const std::vector<std::string> closed = LogEvents(log, "preview-closed");
        REQUIRE_EQ(1u, closed.size());
        CHECK(Contains(closed[0], "reason=destroyed"));
    }
    // Asked only after the block, when the references held by the host are gone; a preview that
    // kept its own would still show here.
    CHECK(StandInHoldsNoObject());
}

// Page-setup and printer state for a print test; printer names come from the
// environment (STANDIN_TEST_PRINTER) or the profile's default printer.
std::string TestPrinter() {
    char buf[512] = "";
    if (GetEnvironmentVariableA("STANDIN_TEST_PRINTER", buf, sizeof buf) > 0) return buf;
    GetProfileStringA("windows", "device", "", buf, sizeof buf);
    std::string entry = buf;
    // The entry reads "name,driver,port", and the name ends at the first comma. Without a comma
    // the whole entry is taken, and an empty one gives an empty name.
    return entry.substr(0, entry.find(','));
}

// Makes `printer` the default and sets its default orientation and paper.
// A printer's level-2 information (a PRINTER_INFO_2A at its start); empty
// when the spooler gives none.
std::vector<BYTE> PrinterInfo2(HANDLE h) {
    DWORD need = 0;
    // The first call only reports the size. The strings and the device mode of the structure lie
    // in the same block and are reached by pointers into it, so the returned vector must outlive
    // every use of them.
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    if (!need || !GetPrinterA(h, 2, info.data(), need, &need)) info.clear();
    return info;
}

// Saves the profile's default printer and a printer's default device mode,
// and puts both back when it goes.
class SavedPrinterState {
public:
    explicit SavedPrinterState(const std::string& printer) : printer_(printer) {
        char buf[512] = "";
        GetProfileStringA("windows", "device", "", buf, sizeof buf);
        device_ = buf;
        HANDLE h = nullptr;
        // If the printer cannot be opened, devmode_ stays empty and the destructor puts back only
        // the default printer.
        if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, nullptr)) return;
        std::vector<BYTE> info = PrinterInfo2(h);
        if (!info.empty()) {
            const auto* pi = reinterpret_cast<const PRINTER_INFO_2A*>(info.data());
            if (pi->pDevMode) {
                const BYTE* b = reinterpret_cast<const BYTE*>(pi->pDevMode);
                // A device mode is the public part of dmSize bytes followed by dmDriverExtra bytes
                // private to the driver. Copying only the structure would lose the driver's part.
                devmode_.assign(b, b + pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra);
            }
        }
        ClosePrinter(h);
    }
    ~SavedPrinterState() {
        if (!device_.empty()) WriteProfileStringA("windows", "device", device_.c_str());
        if (devmode_.empty()) return;
        HANDLE h = nullptr;
        PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterA(const_cast<char*>(printer_.c_str()), &h, &pd)) return;
        // The current information is read anew so that SetPrinterA changes the device mode and
        // hands the other fields back as they are now.
        std::vector<BYTE> info = PrinterInfo2(h);
        if (!info.empty()) {
            auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
            pi->pDevMode = reinterpret_cast<DEVMODEA*>(devmode_.data());
            // With a null descriptor the call leaves the printer's security as it is.
            pi->pSecurityDescriptor = nullptr;
            SetPrinterA(h, 2, info.data(), 0);
        }
        ClosePrinter(h);
    }
    SavedPrinterState(const SavedPrinterState&) = delete;
    SavedPrinterState& operator=(const SavedPrinterState&) = delete;

private:
    std::string printer_;
    std::string device_;
    std::vector<BYTE> devmode_;
};

// Each step runs only if the one before it worked. The default printer is switched last, so a
// failure on the way leaves the old default. Nothing is undone here; callers hold a
// SavedPrinterState for that.
bool PreparePrinter(const std::string& printer, short orientation, short paper) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, &pd)) return false;
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    bool ok = need && GetPrinterA(h, 2, info.data(), need, &need);
    if (ok) {
        auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
        // Mode 0 asks only for the size, which includes the driver's private bytes and so may
        // exceed sizeof(DEVMODEA).
        LONG size = DocumentPropertiesA(nullptr, h, const_cast<char*>(printer.c_str()), nullptr, nullptr, 0);
        std::vector<BYTE> dmbuf(size > 0 ? size : 1);
        auto* dm = reinterpret_cast<DEVMODEA*>(dmbuf.data());
        ok = size > 0 &&
             DocumentPropertiesA(nullptr, h, const_cast<char*>(printer.c_str()), dm, nullptr, DM_OUT_BUFFER) == IDOK;
        if (ok) {
            dm->dmOrientation = orientation;
            dm->dmPaperSize = paper;
            // The driver looks only at members whose bit is set here; without the bits the two
            // values would be ignored.
            dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
            // The same buffer goes in and out: the driver merges the request with its own settings
            // and returns a complete device mode.
            ok = DocumentPropertiesA(nullptr, h, const_cast<char*>(printer.c_str()), dm, dm,
                                     DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
        }
        if (ok) {
            pi->pDevMode = dm;
            pi->pSecurityDescriptor = nullptr;
            ok = SetPrinterA(h, 2, info.data(), 0) != FALSE;
        }
        if (ok) {
            const std::string entry = printer + "," + (pi->pDriverName ? pi->pDriverName : "") + "," +
                                      (pi->pPortName ? pi->pPortName : "");
            ok = WriteProfileStringA("windows", "device", entry.c_str()) != FALSE;
        }
    }
    ClosePrinter(h);
    return ok;
}

TEST(waiting_print_spools_with_printer_defaults_and_page_setup) {
    const std::string log = FreshLog("print");
    const std::string printer = TestPrinter();
    REQUIRE(!printer.empty());
    // The saving objects are made before any change and before the host. They are thus destroyed
    // after it, and the old values return once the control is gone.
    SavedPrinterState printer_state(printer);
    SavedValues page_setup(HKEY_CURRENT_USER, kPageSetupKey,
                           {"margin_left", "margin_right", "margin_top", "margin_bottom", "header", "footer"});
    REQUIRE(PreparePrinter(printer, DMORIENT_LANDSCAPE, DMPAPER_A4));
    SetPageSetup("margin_left", "0.750000");
    SetPageSetup("margin_right", "0.750000");
    SetPageSetup("margin_top", "0.750000");
    SetPageSetup("margin_bottom", "0.750000");
    SetPageSetup("header", "StandInHead &w&bPage &p of &P");
    SetPageSetup("footer", "StandInFoot&bMidFoot&bRightFoot");
    const std::string page = WriteFileText(
        "report.html", "<html><head><title>StandIn Report</title></head><body><p>Body line one</p></body></html>");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(page));
    REQUIRE(h.WaitTopLevel());
    CHECK_EQ(S_OK, h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true));

    const std::vector<std::string> target = LogEvents(log, "printer");
    REQUIRE_EQ(1u, target.size());
    // DMORIENT_LANDSCAPE is 2 and DMPAPER_A4 is 9, so the line shows the defaults set by
    // PreparePrinter.
    CHECK(Contains(target[0], "name=\"" + printer + "\" orientation=2 paper=9"));
    const std::string all = ReadFileText(log);
    CHECK(Contains(all, "pagesetup name=margin_top value=\"0.750000\" source=registry"));
    CHECK(Contains(all, "pagesetup name=header value=\"StandInHead &w&bPage &p of &P\" source=registry"));
    const std::vector<std::string> spooled = LogEvents(log, "spooled");
    REQUIRE_EQ(1u, spooled.size());
    CHECK(Contains(spooled[0], "pages=1 copies=1"));
    // &b divides the text into parts. The header has one, which gives a left and a right part with
    // nothing between them, hence the double bar. &w became the title, and &p and &P became 1 and
    // 1.
    CHECK(Contains(spooled[0], "header=\"StandInHead StandIn Report||Page 1 of 1\""));
    // The footer has two &b marks, so all three parts are filled.
    CHECK(Contains(spooled[0], "footer=\"StandInFoot|MidFoot|RightFoot\""));
    wtest::Note(spooled[0]);
}

TEST(prompted_print_uses_the_printer_and_copies_chosen) {
    const std::string log = FreshLog("prompt");
    SetSetting("Instant", "1");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
    REQUIRE(h.WaitTopLevel());
    bool answered = false;
    // Print does not return while its dialog is open, so the dialog has to be answered from beside
    // this thread, and this must be set up before the call.
    wtest::Aside answer([&answered] {
        HWND dlg = wtest::WaitForTopWindow("Print", 10000);
        if (!dlg) return;
        wtest::SetControlText(dlg, 0x482, "3");  // the copies field of the print dialog
        answered = wtest::ClickButton(dlg, IDOK);
    });
    const HRESULT hr = h.Print(OLECMDEXECOPT_PROMPTUSER, false);
    // Joined before answered is read, since the helper writes that variable.
    answer.Join(10000);
    CHECK(answered);
    CHECK_EQ(S_OK, hr);
    const std::vector<std::string> chosen = LogEvents(log, "print-dialog");
    REQUIRE_EQ(2u, chosen.size());
    // The second of the two dialog lines is the one that holds the values chosen.
    CHECK(Contains(chosen[1], "copies=3"));
}

std::vector<std::string> Printers() {
    std::vector<std::string> names;
    DWORD need = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &need, &count);
    // With no printers need stays 0, the second call is skipped and the list comes back empty.
    std::vector<BYTE> buf(need ? need : 1);
    if (need && EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buf.data(), need, &need,
                              &count)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buf.data());
        // The names point into buf, which ends with this function, so they are copied into
        // strings.
        for (DWORD i = 0; i < count; ++i) names.push_back(info[i].pPrinterName ? info[i].pPrinterName : "");
    }
    return names;
}

// Makes `printer` the profile's default printer (device entry only).
bool MakeDefault(const std::string& printer) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, nullptr)) return false;
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    bool ok = need && GetPrinterA(h, 2, info.data(), need, &need);
    if (ok) {
        const auto* pi = reinterpret_cast<const PRINTER_INFO_2A*>(info.data());
        // The device entry needs the driver and port as well as the name, which is why the printer
        // is opened and asked. Unlike PreparePrinter, this leaves the device mode alone.
        const std::string entry = printer + "," + (pi->pDriverName ? pi->pDriverName : "") + "," +
                                  (pi->pPortName ? pi->pPortName : "");
        ok = WriteProfileStringA("windows", "device", entry.c_str()) != FALSE;
    }
    ClosePrinter(h);
    return ok;
}

TEST(prompted_print_spools_on_the_chosen_printer_with_the_chosen_copies) {
    const std::string log = FreshLog("prompt_spool");
    const std::string chosen = TestPrinter();
    REQUIRE(!chosen.empty());
    std::string other;
    for (const std::string& p : Printers()) {
        // Takes the first printer that is not the chosen one.
        if (p != chosen && other.empty()) other = p;
    }
    REQUIRE(!other.empty());  // the choice only shows against another default
    SavedPrinterState printer_state(chosen);
    SavedValues page_setup(HKEY_CURRENT_USER, kPageSetupKey, {"header", "footer"});
    // With another printer as the default, a job on the chosen one can only come from the choice
    // in the dialog.
    REQUIRE(MakeDefault(other));
    SetPageSetup("header", "Chosen &p/&P");
    SetPageSetup("footer", "");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("chosen.html", "<title>Chosen Copies</title><p>Copy text</p>")));
    REQUIRE(h.WaitTopLevel());
    bool answered = false;
    wtest::Aside answer([&answered, &chosen] {
        HWND dlg = wtest::WaitForTopWindow("Print", 10000);
        if (!dlg) return;
        // The printer list and the copies field of the print dialog.
        HWND list = GetDlgItem(dlg, 0x473);
        // The start index -1 searches the whole list from its top.
        LRESULT at = SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(chosen.c_str()));
        if (at == CB_ERR) return;
        // A selection made by message sends no notification of its own, so the dialog is told by
        // hand; otherwise it would go on with the printer it had before.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(0x473, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        wtest::SetControlText(dlg, 0x482, "2");
        answered = wtest::ClickButton(dlg, IDOK);
    });
    const HRESULT hr = h.Print(OLECMDEXECOPT_PROMPTUSER, false);
    answer.Join(10000);
    CHECK(answered);
    CHECK_EQ(S_OK, hr);
    const std::vector<std::string> dialog = LogEvents(log, "print-dialog");
    REQUIRE_EQ(2u, dialog.size());
    CHECK(Contains(dialog[1], "printer=\"" + chosen + "\" copies=2"));
    const std::vector<std::string> spooled = LogEvents(log, "spooled");
    REQUIRE_EQ(1u, spooled.size());
    CHECK(Contains(spooled[0], "printer=\"" + chosen + "\""));
    CHECK(Contains(spooled[0], "pages=1 copies=2"));
}

TEST(prompted_print_cancelled_is_a_failure) {
    const std::string log = FreshLog("prompt_cancel");
    SetSetting("Instant", "1");
    Hosted h;
    REQUIRE_EQ(S_OK, h.Start());
    REQUIRE_EQ(S_OK, h.Navigate(WriteFileText("plain.html", "<title>Plain</title>text")));
    REQUIRE(h.WaitTopLevel());
    bool answered = false;
    wtest::Aside answer([&answered] {
        HWND dlg = wtest::WaitForTopWindow("Print", 10000);
        if (dlg) answered = wtest::ClickButton(dlg, IDCANCEL);
    });
    const HRESULT hr = h.Print(OLECMDEXECOPT_PROMPTUSER, false);
    answer.Join(10000);
    CHECK(answered);
    CHECK(FAILED(hr));
    // The Instant setting would leave this line for a print that went through, so its absence
    // shows that the cancelled one stopped earlier.
    CHECK_EQ(0u, LogEvents(log, "spool-skipped").size());
}

// ---- registration: the stand-in next to this program becomes the browser control

std::string ProgramFolder() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A length equal to the buffer size means that the path was cut off, and this is treated as a
    // failure.
    std::string path = (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string();
    // Keeps the final backslash. When there is none, npos + 1 wraps to 0 and the folder is empty,
    // which leaves callers with a bare file name.
    return path.substr(0, path.find_last_of('\\') + 1);
}

HRESULT RegisterStandIn() {
    const std::string dll = ProgramFolder() + "standin_browser.dll";
    HMODULE m = LoadLibraryA(dll.c_str());
    if (!m) return HRESULT_FROM_WIN32(GetLastError());
    using RegisterFn = HRESULT(WINAPI*)();
    auto reg = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(m, "DllRegisterServer")));
    const HRESULT hr = reg ? reg() : E_NOINTERFACE;
    // What counts afterwards is the entry in the registry; COM loads the DLL again by itself when
    // an object is created.
    FreeLibrary(m);
    return hr;
}

// A null name reads the default value of the key. A missing key, a missing value or a type other
// than REG_SZ gives an empty string.
std::string RegText(HKEY root, const std::string& path, const char* name) {
    HKEY key;
    std::string out;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    char buf[1024];
    // One byte is held back so that the terminator written at buf[size] fits even when the value
    // fills the rest.
    DWORD size = sizeof buf - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        buf[size] = '\0';
        out = buf;
    }
    RegCloseKey(key);
    return out;
}

TEST(registration_names_the_stand_in_as_the_browser_control) {
    // The same class id as kBrowserClsid, in its registry spelling; the two must be changed
    // together.
    const std::string key = "CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";
    CHECK_EQ(S_OK, RegisterStandIn());
    const std::string server = RegText(HKEY_CLASSES_ROOT, key, nullptr);
    // Compared without regard to case, as Windows paths are.
    CHECK_EQ(0, lstrcmpiA(server.c_str(), (ProgramFolder() + "standin_browser.dll").c_str()));
    CHECK_STR("Apartment", RegText(HKEY_CLASSES_ROOT, key, "ThreadingModel").c_str());
    // The class object is ours: it hands out IWebBrowser2 and nothing it should not.
    IUnknown* unk = nullptr;
    REQUIRE_EQ(S_OK, CoCreateInstance(kBrowserClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&unk)));
    IWebBrowser2* wb = nullptr;
    CHECK_EQ(S_OK, unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&wb)));
    if (wb) {
        IUnknown* again = nullptr;
        wb->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
        CHECK(again == unk);  // one COM identity
        if (again) again->Release();
        wb->Release();
    }
    IClassFactory* cf = nullptr;
    // The factory interface belongs to the class object, and an instance that offered it would be
    // mixing up the two.
    CHECK_EQ(E_NOINTERFACE, unk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&cf)));
    unk->Release();
}

// ---- the benchmark: one request = create, navigate, print, destroy

double Median(std::vector<double> v) {
    // Works on its own copy, so the caller's samples keep their order. An even count takes the
    // upper of the two middle values: 1, 2, 3, 4 gives 3.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the floor: what a request must do besides the control, without the library

// The work a print request with its own settings cannot do without, made with
// the bare platform calls: the six page-setup texts read and rewritten, the
// default printer switched and announced, the printer's orientation and paper
// merged by its driver, set and announced; and at the end each put back the
// same way. What the library does on top of this is its own cost.
class FloorSettings {
public:
    explicit FloorSettings(const std::string& printer) : printer_(printer) {
        HKEY key = nullptr;
        // Opens the key without creating it, so a user without page-setup values would have
        // nothing saved or written. ArrangeBenchPageSetup has to run before the first request for
        // that reason.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
            // Matched to kNames by index: header, footer, then the four margins. The order must
            // stay the same in both arrays.
            const char* texts[6] = {"Bench &p", "Bench footer", "0.750000", "0.750000", "0.750000", "0.750000"};
            for (int i = 0; i < 6; ++i) {
                Former& f = page_setup_[i];
                DWORD size = 0;
                if (RegQueryValueExA(key, kNames[i], nullptr, &f.type, nullptr, &size) != ERROR_SUCCESS) continue;
                f.data.resize(size);
                if (RegQueryValueExA(key, kNames[i], nullptr, &f.type, f.data.data(), &size) != ERROR_SUCCESS)
                    continue;
                // Set only once the old bytes have been read, and before the new text is written,
                // so the destructor writes back nothing but complete copies.
                f.present = true;
                RegSetValueExA(key, kNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(texts[i]),
                               static_cast<DWORD>(strlen(texts[i]) + 1));
            }
            RegCloseKey(key);
        }
        char entry[1024] = {0};
        GetProfileStringA("windows", "device", "", entry, sizeof entry);
        // Kept before any switch, because the destructor needs the old entry whole, with driver
        // and port.
        entry_ = entry;
        HANDLE h = nullptr;
        if (!OpenPrinterA(const_cast<char*>(printer_.c_str()), &h, nullptr)) return;
        std::vector<BYTE> buf = PrinterInfo2(h);
        if (!buf.empty()) {
            auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
            // What a request must do at the least: a setting that already
            // holds the request's value is neither written nor announced.
            const std::string named = entry_.substr(0, entry_.find(','));
            if (_stricmp(named.c_str(), printer_.c_str()) != 0) {
                const std::string device = printer_ + "," + info->pDriverName + "," + info->pPortName;
                WriteProfileStringA("windows", "device", device.c_str());
                Announce(WM_WININICHANGE, 0);
                switched_ = true;
            }
            if (info->pDevMode && (info->pDevMode->dmOrientation != DMORIENT_LANDSCAPE ||
                                   info->pDevMode->dmPaperSize != DMPAPER_A4)) {
                // The old values are noted before the change. A value other than 0 in orientation_
                // also tells the destructor that there is something to put back.
                orientation_ = info->pDevMode->dmOrientation;
                paper_ = info->pDevMode->dmPaperSize;
                SetDefaults(h, info, DMORIENT_LANDSCAPE, DMPAPER_A4);
            }
        }
        ClosePrinter(h);
    }
    ~FloorSettings() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
            for (int i = 0; i < 6; ++i) {
                const Former& f = page_setup_[i];
                if (f.present)
                    RegSetValueExA(key, kNames[i], 0, f.type, f.data.data(), static_cast<DWORD>(f.data.size()));
            }
            RegCloseKey(key);
        }
        if (switched_) {
            // A null text deletes the entry, which restores the state of a user who had no default
            // printer.
            WriteProfileStringA("windows", "device", entry_.empty() ? nullptr : entry_.c_str());
            Announce(WM_WININICHANGE, 0);
        }
        if (orientation_ == 0) return;
        HANDLE h = nullptr;
        if (!OpenPrinterA(const_cast<char*>(printer_.c_str()), &h, nullptr)) return;
        // Read again, as the constructor's buffer is long gone and other fields may have changed
        // since.
        std::vector<BYTE> buf = PrinterInfo2(h);
        if (!buf.empty()) {
            auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
            if (info->pDevMode) SetDefaults(h, info, orientation_, paper_);
        }
        ClosePrinter(h);
    }
    FloorSettings(const FloorSettings&) = delete;
    FloorSettings& operator=(const FloorSettings&) = delete;

private:
    struct Former {
        bool present = false;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    static constexpr const char* kNames[6] = {"header", "footer", "margin_left", "margin_right", "margin_top",
                                              "margin_bottom"};

    void SetDefaults(HANDLE h, PRINTER_INFO_2A* info, short orientation, short paper) {
        DEVMODEA* dm = info->pDevMode;
        // Assigned and not added to: only these two members count as input, and the driver
        // supplies the rest when it merges.
        dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        dm->dmOrientation = orientation;
        dm->dmPaperSize = paper;
        info->pSecurityDescriptor = nullptr;
        if (DocumentPropertiesA(nullptr, h, const_cast<char*>(printer_.c_str()), dm, dm,
                                DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
            return;
        // The change is announced only after the printer has accepted it.
        if (!SetPrinterA(h, 2, reinterpret_cast<BYTE*>(info), 0)) return;
        Announce(WM_DEVMODECHANGE, reinterpret_cast<LPARAM>(printer_.c_str()));
    }

    // As a request announces a change: a second for each window that
    // answers, none for one the system counts as hung.
    static void Announce(UINT msg, LPARAM lparam) {
        SendMessageTimeoutA(HWND_BROADCAST, msg, 0, lparam, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, nullptr);
    }

    std::string printer_;
    Former page_setup_[6];
    std::string entry_;
    bool switched_ = false;
    // 0 means that the printer's defaults were not touched; the real orientations are 1 and 2.
    short orientation_ = 0;
    short paper_ = 0;
};

// The benchmark's page-setup values, for halves that start on a user without any.
void ArrangeBenchPageSetup() {
    const char* names[6] = {"header", "footer", "margin_left", "margin_right", "margin_top", "margin_bottom"};
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    for (const char* n : names) {
        // Values the user already has are kept; only the missing ones are filled in, so that
        // FloorSettings finds all six.
        if (RegQueryValueExA(key, n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) continue;
        // 9 is the eight characters of "0.500000" and the terminator.
        RegSetValueExA(key, n, 0, REG_SZ, reinterpret_cast<const BYTE*>("0.500000"), 9);
    }
    RegCloseKey(key);
}

// `floor_printer` empty: the control alone (the direct half); otherwise each
// request also puts its settings in place on that printer and back (the floor).
int Bench(int count, const std::string& page, const std::string& floor_printer) {
    // With no samples the percentiles below would have nothing to index. atoi gives 0 for text
    // that is no number, so that ends here too.
    if (count <= 0) return 1;
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    auto now_ms = [&freq] {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        // Ticks times 1000 over ticks per second: 5,000,000 ticks at 10,000,000 per second are 500
        // ms.
        return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
    };
    // Whole request, and its stages: start (create, activate, connect),
    // load (navigate to top-level complete), print, and teardown.
    std::vector<double> total, start, load, print, teardown;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const double t0 = now_ms();
        double t1, t2, t3;
        {
            std::unique_ptr<FloorSettings> settings;
            // Made before the host and therefore undone after it. Its setup falls into the start
            // stage and its restoring into teardown.
            if (!floor_printer.empty()) settings.reset(new FloorSettings(floor_printer));
            Hosted h;
            bool ok = h.Start() == S_OK;
            t1 = now_ms();
            // After a failed step the later ones are skipped, but the request's times still join
            // the samples; the failures figure tells how many such requests there were.
            ok = ok && h.Navigate(page) == S_OK && h.WaitTopLevel();
            t2 = now_ms();
            ok = ok && h.Print(OLECMDEXECOPT_DONTPROMPTUSER, true) == S_OK;
            t3 = now_ms();
            if (!ok) ++failures;
        }
        // Taken after the block has closed, so that the teardown stage includes both destructors.
        const double t4 = now_ms();
        total.push_back(t4 - t0);
        start.push_back(t1 - t0);
        load.push_back(t2 - t1);
        print.push_back(t3 - t2);
        teardown.push_back(t4 - t3);
    }
    // Sorted as a copy, because the samples are printed in the order of the requests.
    std::vector<double> sorted = total;
    std::sort(sorted.begin(), sorted.end());
    // Rounds to the nearest rank: with 10 samples, 0.9 gives 0.9 * 9 + 0.5 = 8.6 and so index 8,
    // and 0.1 gives index 1.
    auto at = [&sorted](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1) + 0.5)]; };
    const char* half = floor_printer.empty() ? "direct" : "floor";
    std::printf("%s requests=%d failures=%d median_ms=%.3f p10_ms=%.3f p90_ms=%.3f min_ms=%.3f max_ms=%.3f samples_ms=",
                half, count, failures, at(0.5), at(0.1), at(0.9), sorted.front(), sorted.back());
    for (size_t i = 0; i < total.size(); ++i) std::printf("%s%.3f", i ? "," : "", total[i]);
    std::printf("\n");
    // Each stage has its own median, possibly from different requests, so the four need not add up
    // to the median of the whole.
    std::printf("%s stages median_ms: start=%.3f load=%.3f print=%.3f teardown=%.3f\n", half, Median(start),
                Median(load), Median(print), Median(teardown));
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // OLE must be running on this thread before any object is created or activated, and it is shut
    // down only after the block below has ended.
    OleInitialize(nullptr);
    int rc = 1;
    // Comes before both modes, as each creates the control by its class id and would otherwise get
    // whatever was registered earlier.
    const HRESULT reg = RegisterStandIn();
    if (FAILED(reg)) {
        std::printf("cannot register %sstandin_browser.dll: 0x%08lX\n", ProgramFolder().c_str(),
                    static_cast<unsigned long>(reg));
    } else {
        // The stand-in's settings are left as this program found them.
        SavedValues settings(HKEY_CURRENT_USER, kSettingsKey,
                             {"LogFile", "RefuseAddress", "FailCommand", "Frames", "Instant", "DocumentDelay",
                              "CommandCount"});
        // A mode counts only with a further argument behind it; otherwise the text is left to the
        // test runner as a filter.
        const std::string mode = argc >= 3 ? argv[1] : "";
        if (mode == "--bench" || mode == "--bench-real" || mode == "--floor" || mode == "--floor-real") {
            FreshLog("bench");  // logs as in a library run, so both sides pay the same
            // The real modes render and spool each page; the others only read what a print would use.
            const bool real = mode == "--bench-real" || mode == "--floor-real";
            SetSetting("Instant", real ? "0" : "1");
            const bool floor = mode == "--floor" || mode == "--floor-real";
            if (floor) ArrangeBenchPageSetup();
            // The page defaults to the one with two iframes. The printer is passed on only in the
            // floor modes, so a further argument to the bench modes has no effect.
            rc = Bench(std::atoi(argv[2]), argc >= 4 ? std::string(argv[3]) : FramesPage(),
                       floor && argc >= 5 ? std::string(argv[4]) : std::string());
        } else {
            rc = wtest::RunAll(argc, argv);
        }
    }
    OleUninitialize();
    return rc;
}
