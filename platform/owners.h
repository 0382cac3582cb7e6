// Owners of the platform handles that every deliverable opens: each releases
// its handle when it goes out of scope, so "released on every path" holds by
// construction. Move-only; release() hands the handle on. Where the order of
// releases matters, owners declared later go first (they are destroyed in
// the reverse order of their declaration).
#pragma once

#include <utility>

#include "platform/win.h"

template <typename H, typename Closer>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != H(); }
  H release() {
    H h = h_;
    h_ = H();
    return h;
  }
  void reset(H h = H()) {
    if (h_ != H()) Closer()(h_);
    h_ = h;
  }
  // For out-parameters: closes what is held and gives the slot.
  H* put() {
    reset();
    return &h_;
  }

 private:
  H h_ = H();
};

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct PrinterCloser {
  void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
struct GlobalCloser {
  void operator()(HGLOBAL block) const { GlobalFree(block); }
};
struct LocalCloser {
  void operator()(HLOCAL block) const { LocalFree(block); }
};
struct DcCloser {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
template <typename T>
struct GdiObjectCloser {
  void operator()(T object) const { DeleteObject(object); }
};
struct BstrCloser {
  void operator()(BSTR text) const { SysFreeString(text); }
};
struct KernelHandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using UniqueKey = UniqueHandle<HKEY, KeyCloser>;
using UniquePrinter = UniqueHandle<HANDLE, PrinterCloser>;
using UniqueLocal = UniqueHandle<HLOCAL, LocalCloser>;
// A global block, fixed or movable.
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalCloser>;
// A device context of our own making (CreateDC, CreateCompatibleDC, a print
// dialog's): DeleteDC. A window's or the screen's is a UniqueWindowDC.
using UniqueDC = UniqueHandle<HDC, DcCloser>;
// A GDI object of our own making (not a stock object): DeleteObject. It must
// be selected into no device context by then.
template <typename T>
using UniqueGdiObject = UniqueHandle<T, GdiObjectCloser<T>>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniquePalette = UniqueGdiObject<HPALETTE>;
using UniqueBstr = UniqueHandle<BSTR, BstrCloser>;
// A kernel object's handle (a mutex, an event, a thread, a file): CloseHandle.
// A failed CreateFile's INVALID_HANDLE_VALUE is no handle to hand it.
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleCloser>;

// The memory of a fixed block (GMEM_FIXED: the handle is the memory's address).
template <typename T>
T* BlockAs(const UniqueGlobal& block) {
  return static_cast<T*>(block.get());
}

// A fixed, zero-filled block of `bytes` bytes, or an empty owner.
inline UniqueGlobal AllocZeroedBlock(SIZE_T bytes) {
  return UniqueGlobal(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
}

// A movable, zero-filled block of `bytes` bytes, or an empty owner.
inline UniqueGlobal AllocMoveableBlock(SIZE_T bytes) {
  return UniqueGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
}

// A handle given back together with what it came from (a window's DC with
// the window, a lock with its block). Move-only, like UniqueHandle.
template <typename Source, typename H, typename Closer>
class UniqueHandleFrom {
 public:
  UniqueHandleFrom() = default;
  UniqueHandleFrom(Source source, H h) : source_(h != H() ? source : Source()), h_(h) {}
  UniqueHandleFrom(const UniqueHandleFrom&) = delete;
  UniqueHandleFrom& operator=(const UniqueHandleFrom&) = delete;
  UniqueHandleFrom(UniqueHandleFrom&& other) noexcept
      : source_(std::exchange(other.source_, Source())), h_(std::exchange(other.h_, H())) {}
  UniqueHandleFrom& operator=(UniqueHandleFrom&& other) noexcept {
    if (this != &other) {
      reset();
      source_ = std::exchange(other.source_, Source());
      h_ = std::exchange(other.h_, H());
    }
    return *this;
  }
  ~UniqueHandleFrom() { reset(); }

  H get() const { return h_; }
  Source source() const { return source_; }
  explicit operator bool() const { return h_ != H(); }
  void reset() {
    if (h_ != H()) Closer()(source_, h_);
    source_ = Source();
    h_ = H();
  }

 private:
  Source source_ = Source();
  H h_ = H();
};

template <typename T>
struct BlockUnlocker {
  void operator()(HGLOBAL block, T*) const { GlobalUnlock(block); }
};
struct WindowDcCloser {
  void operator()(HWND window, HDC dc) const { ReleaseDC(window, dc); }
};

// One lock of a global block, undone (GlobalUnlock) when the owner goes; empty
// when there is no block or the lock failed. It does not own the block, which
// must outlive it: declare it after the block's owner.
template <typename T = void>
class BlockLock : public UniqueHandleFrom<HGLOBAL, T*, BlockUnlocker<T>> {
 public:
  BlockLock() = default;
  explicit BlockLock(HGLOBAL block)
      : UniqueHandleFrom<HGLOBAL, T*, BlockUnlocker<T>>(
            block, block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
  void unlock() { this->reset(); }
};

// A window's or the screen's device context (GetDC, GetWindowDC), given back
// with ReleaseDC to the window it came from (none: the screen).
class UniqueWindowDC : public UniqueHandleFrom<HWND, HDC, WindowDcCloser> {
 public:
  using UniqueHandleFrom::UniqueHandleFrom;
  HWND window() const { return source(); }
};

// The whole screen's device context.
inline UniqueWindowDC ScreenDC() { return UniqueWindowDC(nullptr, GetDC(nullptr)); }
// A device context for the whole window, frame included.
inline UniqueWindowDC WholeWindowDC(HWND window) {
  return UniqueWindowDC(window, GetWindowDC(window));
}

template <typename I>
struct ComReleaser {
  void operator()(I* p) const { p->Release(); }
};

// A COM interface pointer holding one reference, released with it.
template <typename I>
class UniqueCom : public UniqueHandle<I*, ComReleaser<I>> {
 public:
  using UniqueHandle<I*, ComReleaser<I>>::UniqueHandle;
  I* operator->() const { return this->get(); }
  // For QueryInterface's and CoCreateInstance's void** out-parameter.
  void** put_void() { return reinterpret_cast<void**>(this->put()); }
};

// COM initialised on the calling thread for the owner's life, as a
// single-threaded apartment. CoUninitialize balances only an initialisation
// that succeeded (S_OK, or S_FALSE when the thread already had one); a
// refused one (RPC_E_CHANGED_MODE: the thread is the host's, in the
// multithreaded apartment) has nothing to balance, and uninitialising then
// would take the host's own apartment away from it.
class ComScope {
 public:
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  HRESULT result() const { return result_; }
  bool initialised() const { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};
