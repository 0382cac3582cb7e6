// Owners of the platform handles that every deliverable opens: each releases
// its handle when it goes out of scope, so "released on every path" holds by
// construction. Move-only; release() hands the handle on.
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
// Device contexts made with CreateDC; the call is resolved when the owner is
// first used, so areas without a GDI need not declare DeleteDC.
template <typename DC>
struct DcCloser {
  void operator()(DC dc) const { DeleteDC(dc); }
};

using UniqueKey = UniqueHandle<HKEY, KeyCloser>;
using UniquePrinter = UniqueHandle<HANDLE, PrinterCloser>;
using UniqueLocal = UniqueHandle<HLOCAL, LocalCloser>;
template <typename DC = HDC>
using UniqueDcOf = UniqueHandle<DC, DcCloser<DC>>;

// A fixed global block (GMEM_FIXED: the handle is the memory's address).
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalCloser>;

template <typename T>
T* BlockAs(const UniqueGlobal& block) {
  return static_cast<T*>(block.get());
}

// A fixed, zero-filled block of `bytes` bytes, or an empty owner.
inline UniqueGlobal AllocZeroedBlock(SIZE_T bytes) {
  return UniqueGlobal(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
}
