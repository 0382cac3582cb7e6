#include "platform/sim/control/ole.h"

#include <cstring>
#include <set>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// A thread's apartment: the kind its first successful initialisation chose,
// and how many successful initialisations (S_OK or S_FALSE) are still to be
// balanced; the apartment goes when the last is.
enum class Apartment { None, Single, Multi };
struct Ole {
  int com = 0;
  int ole = 0;
  Apartment apartment = Apartment::None;
};

// COM state is per thread on Windows.
thread_local Ole t_ole;
DWORD g_platform = VER_PLATFORM_WIN32_NT;
std::function<void()> g_on_uninitialize;

// A BSTR is preceded by its length in bytes, as on Windows.
std::set<BSTR>& Strings() {
  static std::set<BSTR> s;
  return s;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      t_ole = Ole();
      g_platform = VER_PLATFORM_WIN32_NT;
      g_on_uninitialize = nullptr;
      for (BSTR b : Strings()) delete[] reinterpret_cast<unsigned char*>(reinterpret_cast<UINT*>(b) - 1);
      Strings().clear();
    });
    // A kill happens on the dying process's own thread: its COM state goes.
    sim::proc::OnProcessEnd([](int, bool killed) {
      if (killed) t_ole = Ole();
    });
  }
} reset_hook;

// The ANSI code page, Windows-1252: Latin-1 but for 0x80-0x9F.
const WCHAR kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

WCHAR WideOf(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

char AnsiOf(WCHAR w) {
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == w) return static_cast<char>(0x80 + i);
  return w < 256 && !(w >= 0x80 && w < 0xA0) ? static_cast<char>(w) : '?';
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (sim::Enter("SysAllocString")) return nullptr;
  // The length, the characters and their terminating zero: not a byte more,
  // so the sanitizers see a write past the string.
  const size_t bytes = sizeof(UINT) + (size_t(length) + 1) * sizeof(OLECHAR);
  UINT* block = reinterpret_cast<UINT*>(new unsigned char[bytes]());
  block[0] = length * sizeof(OLECHAR);
  BSTR b = reinterpret_cast<BSTR>(block + 1);
  if (text) std::memcpy(b, text, length * sizeof(OLECHAR));
  b[length] = 0;
  Strings().insert(b);
  return b;
}


// As Windows: the first initialisation of a thread chooses its apartment
// (S_OK), a later one of the same kind is counted (S_FALSE), one of the
// other kind is refused (RPC_E_CHANGED_MODE) and counts for nothing.
HRESULT Initialise(Apartment kind) {
  if (t_ole.apartment != Apartment::None && t_ole.apartment != kind) return RPC_E_CHANGED_MODE;
  t_ole.apartment = kind;
  return ++t_ole.com == 1 ? S_OK : S_FALSE;
}

// An uninitialisation with none left to balance would, on Windows, tear
// down an apartment that belongs to someone else (the host's): a fault.
void Uninitialise(const char* what) {
  if (t_ole.com == 0) {
    sim::Fault(std::string(what) + " without an initialisation of the thread to balance");
    return;
  }
  if (--t_ole.com == 0) t_ole.apartment = Apartment::None;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) {
  (void)reserved;
  if (sim::Enter("CoInitialize")) return E_FAIL;
  return Initialise(Apartment::Single);
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags) {
  (void)reserved;
  std::ostringstream d;
  d << "flags=0x" << std::hex << flags;
  if (sim::Enter("CoInitializeEx", d.str())) return E_FAIL;
  return Initialise((flags & COINIT_APARTMENTTHREADED) ? Apartment::Single : Apartment::Multi);
}

void CoUninitialize(void) {
  sim::Enter("CoUninitialize");
  if (g_on_uninitialize) g_on_uninitialize();
  Uninitialise("CoUninitialize");
}

HRESULT OleInitialize(LPVOID reserved) {
  (void)reserved;
  if (sim::Enter("OleInitialize")) return E_FAIL;
  // OLE needs a single-threaded apartment; on a multithreaded thread it fails.
  HRESULT hr = Initialise(Apartment::Single);
  if (FAILED(hr)) return hr;
  return ++t_ole.ole == 1 ? S_OK : S_FALSE;
}

void OleUninitialize(void) {
  sim::Enter("OleUninitialize");
  if (t_ole.ole == 0) {
    sim::Fault("OleUninitialize without an OleInitialize of the thread to balance");
    return;
  }
  --t_ole.ole;
  Uninitialise("OleUninitialize");
}


BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  sim::Enter("SysFreeString");
  if (!text) return;
  if (Strings().erase(text) == 0) {
    sim::Fault("SysFreeString of a string not live");
    return;
  }
  delete[] reinterpret_cast<unsigned char*>(reinterpret_cast<UINT*>(text) - 1);
}


void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof(*v));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  sim::Enter("VariantClear");
  if (!v) return E_INVALIDARG;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) v->punkVal->Release();
  }
  std::memset(v, 0, sizeof(*v));
  v->vt = VT_EMPTY;
  return S_OK;
}

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int bytes, LPWSTR out,
                        int chars) {
  (void)code_page;
  (void)flags;
  if (sim::Enter("MultiByteToWideChar") || !text) return 0;
  int n = bytes < 0 ? static_cast<int>(std::strlen(text)) + 1 : bytes;
  if (chars == 0) return n;
  if (!out || chars < n) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < n; ++i) out[i] = WideOf(static_cast<unsigned char>(text[i]));
  return n;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (sim::Enter("GetVersionExA")) return FALSE;
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  bool nt = g_platform == VER_PLATFORM_WIN32_NT;
  info->dwMajorVersion = nt ? 5 : 4;
  info->dwMinorVersion = nt ? 1 : 10;
  info->dwBuildNumber = nt ? 2600 : 2222;
  info->dwPlatformId = g_platform;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

namespace sim {
namespace ole {
int ComDepth() { return t_ole.com; }
int OleDepth() { return t_ole.ole; }
void SetPlatform(DWORD platform_id) { g_platform = platform_id; }
void OnUninitialize(std::function<void()> hook) { g_on_uninitialize = std::move(hook); }
int LiveStrings() { return static_cast<int>(Strings().size()); }
std::string Narrow(const OLECHAR* text) {
  std::string s;
  if (!text) return s;
  for (; *text; ++text) s += AnsiOf(*text);
  return s;
}
}  // namespace ole
}  // namespace sim
