// Simulated COM and OLE: per-thread initialisation counts, GUIDs, the
// interfaces the library calls (IUnknown, IDispatch, IWebBrowser2), BSTR and
// VARIANT.
#pragma once

#include "platform/sim/sim_types.h"

#define STDMETHODCALLTYPE
#define STDAPI HRESULT

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
typedef USHORT VARTYPE;
typedef SHORT VARIANT_BOOL;
typedef LONG DISPID;

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_BYREF = 0x4000
};

struct IUnknown;
struct IDispatch;

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    SHORT iVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    struct tagVARIANT* pvarVal;
  };
} VARIANT, VARIANTARG;

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
  virtual ~IUnknown() = default;
};

// The library never calls the dispatch methods; the simulated objects
// answer them with E_NOTIMPL.
struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
};

typedef enum OLECMDID {
  OLECMDID_PAGESETUP = 8,
  OLECMDID_PRINT = 6,
  OLECMDID_PRINTPREVIEW = 7
} OLECMDID;
typedef enum OLECMDEXECOPT {
  OLECMDEXECOPT_DODEFAULT = 0,
  OLECMDEXECOPT_PROMPTUSER = 1,
  OLECMDEXECOPT_DONTPROMPTUSER = 2,
  OLECMDEXECOPT_SHOWHELP = 3
} OLECMDEXECOPT;

// The browser control's interface, with the operations the library uses.
struct IWebBrowser2 : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* target_frame,
                                             VARIANT* post_data, VARIANT* headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID command, OLECMDEXECOPT option,
                                           VARIANT* in, VARIANT* out) = 0;
};

#define CLSCTX_INPROC_SERVER 0x1
HRESULT CoInitialize(LPVOID reserved);
// The kinds of apartment CoInitializeEx can make of a thread.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize(void);
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize(void);
// Only the browser control is registered in the simulated machine.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** out);
