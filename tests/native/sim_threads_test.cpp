// Threads of a simulated process: a modal loop on a thread of its own while
// its caller, in the multithreaded apartment, waits without pumping; what
// each thread has of its own; mutexes owned by a thread; and threads that
// end with their process.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

constexpr UINT_PTR kTick = 5;

struct DialogRun {
  HWND owner = nullptr;
  int ticks = 0;
  bool document_complete = false;
  bool owner_was_disabled = false;
  HRESULT com = E_FAIL;
  HWND active_at_start = reinterpret_cast<HWND>(1);
  HWND parent = nullptr;
  std::vector<std::string> browser_events;
};

INT_PTR CALLBACK TickingDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  static DialogRun* run = nullptr;
  if (message == WM_INITDIALOG) {
    run = reinterpret_cast<DialogRun*>(lparam);
    run->parent = GetParent(dialog);
    SetTimer(dialog, kTick, 100, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && wparam == kTick && ++run->ticks == 3) {
    run->owner_was_disabled = !IsWindowEnabled(run->owner);
    KillTimer(dialog, kTick);
    EndDialog(dialog, IDOK);
  }
  return FALSE;
}

DWORD WINAPI DialogThread(void* param) {
  auto* run = static_cast<DialogRun*>(param);
  run->com = CoInitialize(nullptr);
  run->active_at_start = GetActiveWindow();
  // The browser's events arrive through this thread's queue.
  void* control = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &control))) {
    auto* unknown = static_cast<IUnknown*>(control);
    HWND host = sim::user::CreateTopLevel(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10});
    sim::browser::Attach(unknown, host, [run](IDispatch*, VARIANT*) { run->document_complete = true; });
    void* browser = nullptr;
    unknown->QueryInterface(IID_IWebBrowser2, &browser);
    BSTR url = SysAllocString(u"http://host/page");
    static_cast<IWebBrowser2*>(browser)->Navigate(url, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(url);
    const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(100), run->owner, TickingDialog,
                                           reinterpret_cast<LPARAM>(run));
    sim::browser::Detach(unknown);
    static_cast<IWebBrowser2*>(browser)->Release();
    unknown->Release();
    sim::user::DestroyTopLevel(host);
    if (result != IDOK) return 2;
  }
  if (SUCCEEDED(run->com)) CoUninitialize();
  return 1;
}

// The caller's wait for the dialog's thread: what that thread sends the
// caller's windows (the dialog disabling its owner) is taken meanwhile, and
// nothing posted is touched.
DWORD WaitTakingSentMessages(HANDLE thread) {
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return r;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// What a library does for a caller in the multithreaded apartment: its
// modal dialog (timers, the browser's events) runs on a single-threaded
// thread of its own, owned by the caller's window, while the caller waits
// on the thread's handle taking only the messages sent to its windows.
TEST(SimThreads, AModalLoopRunsOnAThreadOfItsOwnWhileItsCallerWaitsWithoutPumping) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  HWND owner = sim::user::CreateTopLevel(RECT{0, 0, 300, 200}, RECT{4, 24, 296, 196});
  sim::user::SetActive(owner);
  PostMessageA(owner, WM_APP, 1, 2);  // the caller's own, untouched meanwhile
  DialogRun run;
  run.owner = owner;
  const uint64_t start = sim::Now();
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, DialogThread, &run, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitTakingSentMessages(thread), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(run.com, S_OK) << "the thread has an apartment of its own";
  EXPECT_EQ(run.active_at_start, nullptr) << "the caller's active window is the caller's";
  EXPECT_EQ(run.parent, owner);
  EXPECT_TRUE(run.owner_was_disabled);
  EXPECT_TRUE(run.document_complete);
  EXPECT_EQ(run.ticks, 3);
  EXPECT_GE(sim::Now() - start, 300u);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(sim::ole::ComDepth(), 1) << "the caller's apartment is as it was";
  CoUninitialize();
  EXPECT_EQ(sim::Leaks(), "");
}

// A caller that waits on the thread's handle alone takes none of what the
// thread sends its window: on Windows both would hang, and the simulation
// says so.
TEST(SimThreads, ACallerThatTakesNoSentMessageHangsTheThreadThatDisablesItsWindow) {
  HWND owner = sim::user::CreateTopLevel(RECT{0, 0, 300, 200}, RECT{4, 24, 296, 196});
  HANDLE thread = CreateThread(
      nullptr, 0, [](void* window) -> DWORD { return EnableWindow(static_cast<HWND>(window), FALSE); }, owner, 0,
      nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_NE(sim::Leaks().find("on Windows both threads would hang"), std::string::npos) << sim::Leaks();
  sim::Reset();
}

DWORD WINAPI SetsItsOwnError(void* seen) {
  SetLastError(6);
  auto* s = static_cast<std::vector<DWORD>*>(seen);
  s->push_back(GetLastError());
  s->push_back(GetCurrentProcessId());
  char user[32] = {0};
  DWORD size = sizeof user;
  GetUserNameA(user, &size);
  s->push_back(std::string(user) == "bob");
  return 0;
}

// A thread has an id and a last error of its own; it runs in its process,
// as its user.
TEST(SimThreads, AThreadHasItsOwnIdAndLastErrorInItsProcessAsItsUser) {
  sim::users::RunAs("bob");
  SetLastError(5);
  std::vector<DWORD> seen;
  HANDLE thread = CreateThread(nullptr, 0, SetsItsOwnError, &seen, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(GetLastError(), 5u) << "the thread has not run yet";
  ASSERT_EQ(WaitForSingleObject(thread, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], 6u);
  EXPECT_EQ(seen[1], GetCurrentProcessId());
  EXPECT_EQ(seen[2], 1u);
  EXPECT_EQ(GetLastError(), 5u);
  // Started suspended, or with nothing to run: no thread.
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, SetsItsOwnError, &seen, CREATE_SUSPENDED, nullptr), nullptr);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(sim::Leaks(), "");
}

DWORD WINAPI TakesAndEnds(void* mutex) {
  return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
}

// A mutex is its owning thread's: another thread of the same process may
// not release it, and it is abandoned when its owner ends holding it.
TEST(SimThreads, AMutexIsItsThreadsAndIsAbandonedWhenItsThreadEnds) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "lock");
  ASSERT_NE(mutex, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, TakesAndEnds, mutex, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE second = CreateThread(
      nullptr, 0, [](void* m) -> DWORD { return ReleaseMutex(static_cast<HANDLE>(m)) ? 0 : GetLastError(); }, mutex,
      0, nullptr);
  ASSERT_EQ(WaitForSingleObject(second, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
  GetExitCodeThread(second, &code);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex));
  for (HANDLE h : {thread, second, mutex}) CloseHandle(h);
  EXPECT_EQ(sim::Leaks(), "");
}

DWORD WINAPI HoldsForEver(void* mutex) {
  WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
  Sleep(INFINITE);
  return 0;
}

// A process's threads end with it: a mutex one of them held is abandoned
// to the next process waiting, though the thread never returned.
TEST(SimThreads, AProcessesThreadsEndWithIt) {
  DWORD first_wait = WAIT_FAILED;
  sim::proc::RunTogether({
      [&] {
        Sleep(10);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, "lock");
        first_wait = WaitForSingleObject(mutex, 5000);
        if (first_wait == WAIT_ABANDONED_0) ReleaseMutex(mutex);
        CloseHandle(mutex);
      },
      [&] {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, "lock");
        HANDLE thread = CreateThread(nullptr, 0, HoldsForEver, mutex, 0, nullptr);
        Sleep(100);  // the thread has it, and the other process waits
        CloseHandle(thread);
        CloseHandle(mutex);
      },
  });
  EXPECT_EQ(first_wait, static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_EQ(sim::Leaks(), "");
}

DWORD WINAPI RunsItsQueue(void*) {
  MSG msg;
  std::function<void()> action;
  int ran = 0;
  while (sim::msg::Next(&msg, &action))
    if (action) {
      action();
      ++ran;
    }
  return static_cast<DWORD>(ran);
}

// A test reaches a thread the product starts through what runs at its
// start: work queued there is that thread's.
TEST(SimThreads, WhatRunsAtAThreadsStartQueuesWorkForIt) {
  int main_thread = sim::proc::CurrentThread(), seen_on = 0;
  sim::proc::AtThreadStart([&] {
    sim::msg::PostDelayed(50, [&] { seen_on = sim::proc::CurrentThread(); });
  });
  HANDLE thread = CreateThread(nullptr, 0, RunsItsQueue, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD ran = 0;
  GetExitCodeThread(thread, &ran);
  CloseHandle(thread);
  EXPECT_EQ(ran, 1u);
  EXPECT_NE(seen_on, 0);
  EXPECT_NE(seen_on, main_thread);
  MSG msg;
  std::function<void()> action;
  EXPECT_FALSE(sim::msg::Next(&msg, &action)) << "nothing was queued on the caller's thread";
}

}  // namespace
