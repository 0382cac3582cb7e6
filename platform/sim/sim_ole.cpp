#include "platform/sim/control/ole.h"

#include <cstring>
#include <set>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"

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

namespace sim {
namespace ole {
int ComDepth() { return t_ole.com; }
int OleDepth() { return t_ole.ole; }
void SetPlatform(DWORD platform_id) {
  if (platform_id == VER_PLATFORM_WIN32_NT) sim::sys::SetVersion(platform_id, 5, 1, 2600);
  else sim::sys::SetVersion(platform_id, 4, 10, 2222);
}
void OnUninitialize(std::function<void()> hook) { g_on_uninitialize = std::move(hook); }
int LiveStrings() { return static_cast<int>(Strings().size()); }
std::string Narrow(const OLECHAR* text) { return sim::text::ToAnsi(sim::text::Of(text)); }
}  // namespace ole
}  // namespace sim
