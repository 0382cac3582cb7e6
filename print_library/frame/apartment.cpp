#include "print_library/frame/apartment.h"

#include <atomic>

#include "platform/owners.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/frame/export_guard.h"

namespace {

// How often the caller looks whether the thread is done where the wait on
// its handle fails (it never does on a live thread's handle).
constexpr DWORD kLookAgainMs = 10;

// What the caller hands the request's thread, and what it gives back.
struct ThreadRun {
  const std::function<int()>* body;
  HWND caller_active;
  int result = 0;
  DWORD last_error = 0;
  // Set as the thread's last touch of the run: the caller's stack may go after it.
  std::atomic<bool> finished{false};
};

DWORD WINAPI RunRequestThread(void* context) {
  ThreadRun* run = static_cast<ThreadRun*>(context);
  {
    // The thread's apartment, as the library's loading thread has it: OLE,
    // which gives the thread a single-threaded apartment.
    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    {
      CallerActiveWindow caller(run->caller_active);
      run->result = GuardedExport(0, [run] { return (*run->body)(); });
      run->last_error = GetLastError();
    }
    if (ole) OleUninitialize();
  }
  run->finished.store(true);
  return 0;
}

// Waits for the request's thread to end. Messages other threads send the
// caller's windows (the request's thread enabling them, a broadcast) are
// taken meanwhile: a thread that sends waits until they are, so a plain wait
// would hang both. Nothing posted is taken: the caller's own loop has them.
void WaitTakingSentMessages(HANDLE thread, const ThreadRun& run) {
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return;
    if (r != WAIT_OBJECT_0 + 1) {
      if (run.finished.load()) return;
      Sleep(kLookAgainMs);
    }
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

int RunInSingleThreadedApartment(const std::function<int()>& body) {
  // Asked of COM before anything changes: a thread in the multithreaded
  // apartment refuses a single-threaded initialisation (as would a thread
  // where COM fails); one that gets it is balanced at once, leaving the
  // thread as it was, and runs the request itself.
  const HRESULT asked = CoInitialize(nullptr);
  if (SUCCEEDED(asked)) {
    CoUninitialize();
    return body();
  }
  ThreadRun run;
  run.body = &body;
  run.caller_active = GetActiveWindow();
  DWORD id = 0;
  UniqueKernelHandle thread(CreateThread(nullptr, 0, RunRequestThread, &run, 0, &id));
  if (!thread) return 0;
  WaitTakingSentMessages(thread.get(), run);
  SetLastError(run.last_error);
  return run.result;
}
