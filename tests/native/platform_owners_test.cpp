// The owners of platform handles: each gives its handle back the way its kind
// is given back, once; a moved-from owner gives back nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/owners.h"
#include "platform/sim/control/all.h"

namespace {

// What an owner holds, made in the simulated machine; it must be outstanding
// while the owner lives and given back when it goes.
struct HeldCase {
  const char* kind;
  sim::Res resource;
  std::function<void()> hold;  // makes the handle, checks it is held, lets the owner go
};

void ExpectHeld(sim::Res resource, const char* kind) {
  EXPECT_EQ(sim::Outstanding(resource), 1) << kind;
}

TEST(Owners, EachKindGivesItsHandleBackTheWayItCame) {
  const HeldCase cases[] = {
      {"device context of our own", sim::Res::DC,
       [] {
         UniqueDC dc(CreateCompatibleDC(nullptr));
         ASSERT_TRUE(dc);
         ExpectHeld(sim::Res::DC, "memory DC");
       }},
      {"the screen's device context", sim::Res::DC,
       [] {
         UniqueWindowDC screen = ScreenDC();
         ASSERT_TRUE(screen);
         EXPECT_EQ(screen.window(), nullptr);
         ExpectHeld(sim::Res::DC, "screen DC");
       }},
      {"a window's device context", sim::Res::DC,
       [] {
         HWND window = sim::user::CreateTopLevel(RECT{10, 10, 110, 60}, RECT{12, 30, 108, 58});
         UniqueWindowDC dc = WholeWindowDC(window);
         ASSERT_TRUE(dc);
         EXPECT_EQ(dc.window(), window) << "given back to the window it came from";
         ExpectHeld(sim::Res::DC, "window DC");
       }},
      {"bitmap", sim::Res::GdiObject,
       [] {
         UniqueWindowDC screen = ScreenDC();
         UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 4, 4));
         ASSERT_TRUE(bitmap);
         ExpectHeld(sim::Res::GdiObject, "bitmap");
       }},
      {"palette", sim::Res::GdiObject,
       [] {
         LOGPALETTE record = {};
         record.palVersion = 0x300;
         record.palNumEntries = 1;
         UniquePalette palette(CreatePalette(&record));
         ASSERT_TRUE(palette);
         ExpectHeld(sim::Res::GdiObject, "palette");
       }},
      {"movable global block", sim::Res::GlobalBlock,
       [] {
         UniqueGlobal block = AllocMoveableBlock(16);
         ASSERT_TRUE(block);
         EXPECT_TRUE(sim::mem::IsMoveable(block.get()));
         ExpectHeld(sim::Res::GlobalBlock, "movable block");
       }},
      {"local block", sim::Res::LocalBlock,
       [] {
         UniqueLocal block(LocalAlloc(LMEM_FIXED, 16));
         ASSERT_TRUE(block);
         ExpectHeld(sim::Res::LocalBlock, "local block");
       }},
      {"kernel object", sim::Res::Kernel,
       [] {
         UniqueKernelHandle mutex(CreateMutexA(nullptr, FALSE, "owned by its handle"));
         ASSERT_TRUE(mutex);
         ExpectHeld(sim::Res::Kernel, "mutex");
       }},
  };
  for (const HeldCase& c : cases) {
    sim::Reset();
    sim::gdi::SetScreen(1024, 768, 8);
    c.hold();
    EXPECT_EQ(sim::Outstanding(c.resource), 0) << c.kind;
    EXPECT_EQ(sim::Leaks(), "") << c.kind;
  }
}

TEST(Owners, AMovedFromOwnerGivesBackNothing) {
  sim::gdi::SetScreen(1024, 768, 8);
  UniqueWindowDC kept;
  {
    UniqueWindowDC screen = ScreenDC();
    ASSERT_TRUE(screen);
    kept = std::move(screen);
    EXPECT_FALSE(screen);
  }
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 1) << "the moved-from owner released nothing";
  kept.reset();
  EXPECT_EQ(sim::Outstanding(sim::Res::DC), 0);

  UniqueGlobal block = AllocMoveableBlock(8);
  HGLOBAL raw = block.get();
  {
    UniqueGlobal moved(std::move(block));
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_EQ(sim::Outstanding(sim::Res::GlobalBlock), 0) << "freed once, by its last owner";
  EXPECT_EQ(sim::Leaks(), "");
}

TEST(BlockLock, HoldsOneLockForItsLifeAndUndoesIt) {
  UniqueGlobal block = AllocMoveableBlock(32);
  ASSERT_TRUE(block);
  {
    BlockLock<BYTE> lock(block.get());
    ASSERT_TRUE(lock);
    EXPECT_EQ(sim::mem::LockCount(block.get()), 1);
    lock.get()[31] = 7;
  }
  EXPECT_EQ(sim::mem::LockCount(block.get()), 0) << "unlocked when the owner went";

  // Moved, by assignment and by construction: the lock is undone once, by
  // the owner that has it last. A lock of someone else's shows an undo too many.
  ASSERT_NE(GlobalLock(block.get()), nullptr);
  BlockLock<BYTE> outer;
  {
    BlockLock<BYTE> inner(block.get());
    outer = std::move(inner);
    EXPECT_FALSE(inner);
  }
  EXPECT_EQ(sim::mem::LockCount(block.get()), 2) << "the moved-from lock undid nothing";
  {
    BlockLock<BYTE> taken(std::move(outer));
    EXPECT_FALSE(outer);
    EXPECT_EQ(taken.get()[31], 7);
  }
  EXPECT_EQ(sim::mem::LockCount(block.get()), 1);
  outer.unlock();
  EXPECT_EQ(sim::mem::LockCount(block.get()), 1) << "an owner moved from has nothing to undo";
  GlobalUnlock(block.get());
}

TEST(BlockLock, ALockNotHadIsNotUndone) {
  UniqueGlobal block = AllocMoveableBlock(32);
  ASSERT_NE(GlobalLock(block.get()), nullptr);  // someone else's lock
  sim::FailCall("GlobalLock");
  {
    BlockLock<void> failed(block.get());
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.get(), nullptr);
  }
  {
    BlockLock<void> none(nullptr);
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(sim::mem::LockCount(block.get()), 1) << "the other lock is still there";
  GlobalUnlock(block.get());
}

// A COM object of the test's own that counts its references.
class Counted : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
  int refs = 1;
};

TEST(UniqueCom, ReleasesTheReferenceItHoldsOnce) {
  Counted object;
  {
    UniqueCom<IUnknown> first(&object);
    UniqueCom<IUnknown> second;
    ASSERT_EQ(object.QueryInterface(IID_IUnknown, second.put_void()), S_OK);
    EXPECT_EQ(object.refs, 2);
    UniqueCom<IUnknown> moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(object.refs, 2) << "a move passes the reference on";
  }
  EXPECT_EQ(object.refs, 0) << "each reference released once";

  object.refs = 1;
  UniqueCom<IUnknown> held(&object);
  object.AddRef();
  // Asking into an owner that holds a reference releases that one first.
  ASSERT_EQ(object.QueryInterface(IID_IUnknown, held.put_void()), S_OK);
  EXPECT_EQ(object.refs, 2);
  IUnknown* handed = held.release();
  EXPECT_EQ(handed, &object);
  EXPECT_FALSE(held);
  EXPECT_EQ(object.refs, 2) << "release() hands the reference on";
}

// What the thread already had when the scope began; afterwards it has
// exactly that again, and the simulation saw no unbalanced uninitialisation.
struct ThreadBefore {
  const char* what;
  int host_initialisations;  // the host's own, before the scope
  DWORD host_kind;           // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED
  HRESULT scope_result;
};

TEST(ComScope, BalancesOnlyAnInitialisationThatSucceeded) {
  const ThreadBefore cases[] = {
      {"nothing", 0, COINIT_APARTMENTTHREADED, S_OK},
      {"a single-threaded apartment", 1, COINIT_APARTMENTTHREADED, S_FALSE},
      {"the host's multithreaded apartment", 1, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
  };
  for (const ThreadBefore& c : cases) {
    sim::Reset();
    for (int i = 0; i < c.host_initialisations; ++i)
      ASSERT_EQ(CoInitializeEx(nullptr, c.host_kind), S_OK) << c.what;
    {
      ComScope scope;
      EXPECT_EQ(scope.result(), c.scope_result) << c.what;
      EXPECT_EQ(scope.initialised(), SUCCEEDED(c.scope_result)) << c.what;
    }
    EXPECT_EQ(sim::ole::ComDepth(), c.host_initialisations) << c.what;
    EXPECT_EQ(sim::Leaks(), "") << c.what;
    if (c.host_initialisations > 0) {
      // The host's apartment is still there, of its kind.
      EXPECT_EQ(CoInitializeEx(nullptr, c.host_kind), S_FALSE) << c.what;
      CoUninitialize();
      CoUninitialize();
    }
    EXPECT_EQ(sim::ole::ComDepth(), 0) << c.what;
  }
}

TEST(ComScope, TheSimulationCallsAnUnbalancedUninitialisationAFault) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  ASSERT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  CoUninitialize();  // balances the host's, not the refused one
  EXPECT_EQ(sim::Leaks(), "");
  CoUninitialize();
  EXPECT_NE(sim::Leaks().find("fault: CoUninitialize"), std::string::npos) << sim::Leaks();
  sim::Reset();
}

}  // namespace
