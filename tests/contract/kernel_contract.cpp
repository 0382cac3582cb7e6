// Mutexes and waits as the request lock relies on them: a name is one object
// for every thread and process, and says whether it existed; a mutex is its
// owner's until released (again and again, as often as taken), and a
// thread's end abandons it to the next waiter; a message wait ends on the
// object, on input, or on its timeout.
#include <string>

#include "tests/contract/contract.h"

namespace {

const char kName[] = "SuiteContract mutex";

// A message that nothing else posts.
constexpr UINT kCaseMessage = WM_APP + 17;


}  // namespace

CONTRACT(mutex_name_is_one_object_that_says_it_existed) {
  SetLastError(contract::kMarker);
  HANDLE first = CreateMutexA(nullptr, FALSE, kName);
  REQUIRE(first != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  SetLastError(contract::kMarker);
  HANDLE second = CreateMutexA(nullptr, FALSE, kName);
  REQUIRE(second != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  CHECK(first != second);
  // One object: taken through one handle, it is taken again through the other
  // by its owner, and must be released as often.
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(first, 0));
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(second, 0));
  CHECK(ReleaseMutex(second));
  CHECK(ReleaseMutex(first));
  SetLastError(contract::kMarker);
  CHECK(!ReleaseMutex(first));
  CHECK_EQ(static_cast<DWORD>(ERROR_NOT_OWNER), GetLastError());
  CHECK(CloseHandle(first));
  CHECK(CloseHandle(second));
  // With its last handle closed the name is free: the next one is new.
  SetLastError(contract::kMarker);
  HANDLE again = CreateMutexA(nullptr, TRUE, kName);
  REQUIRE(again != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  // Created owned: the creator holds it.
  CHECK(ReleaseMutex(again));
  CHECK(CloseHandle(again));
}

CONTRACT(mutex_names_take_the_global_namespace_and_refuse_other_backslashes) {
  SetLastError(contract::kMarker);
  HANDLE global = CreateMutexA(nullptr, FALSE, "Global\\SuiteContract mutex");
  CHECK(global != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  if (global) CloseHandle(global);
  SetLastError(contract::kMarker);
  HANDLE path = CreateMutexA(nullptr, FALSE, "SuiteContract\\mutex");
  CHECK(path == nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  if (path) CloseHandle(path);
}

CONTRACT(mutex_held_elsewhere_times_out_and_is_abandoned_when_its_owner_ends) {
  HANDLE mine = CreateMutexA(nullptr, FALSE, kName);
  REQUIRE(mine != nullptr);
  DWORD taken_by_other = WAIT_FAILED, at_once = WAIT_FAILED, abandoned = WAIT_FAILED, after = WAIT_FAILED;
  DWORD waited = 0;
  rig::Together({
      [&] {
        Sleep(100);  // the other thread holds it by now
        at_once = WaitForSingleObject(mine, 0);
        const DWORD start = GetTickCount();
        abandoned = WaitForSingleObject(mine, 10000);
        waited = GetTickCount() - start;
        // Abandoned to this thread, it is now this thread's, as any taken one.
        after = WaitForSingleObject(mine, 0);
        if (after == WAIT_OBJECT_0) ReleaseMutex(mine);
        if (abandoned == WAIT_ABANDONED_0) ReleaseMutex(mine);
      },
      [&] {
        HANDLE its = CreateMutexA(nullptr, FALSE, kName);
        if (!its) return;
        taken_by_other = WaitForSingleObject(its, 0);
        Sleep(400);
        // Ends holding it: closing its handle does not give it up.
        CloseHandle(its);
      },
  });
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), taken_by_other);
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), at_once);
  CHECK_EQ(static_cast<DWORD>(WAIT_ABANDONED_0), abandoned);
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), after);
  CHECK(waited >= 200);
  CHECK(waited < 5000);
  // Given back, it is free again and no longer abandoned.
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mine, 0));
  CHECK(ReleaseMutex(mine));
  CloseHandle(mine);
}

CONTRACT(wait_on_a_handle_that_is_none_fails) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  REQUIRE(mutex != nullptr);
  CHECK(CloseHandle(mutex));
  SetLastError(contract::kMarker);
  CHECK_EQ(static_cast<DWORD>(WAIT_FAILED), WaitForSingleObject(mutex, 0));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  SetLastError(contract::kMarker);
  CHECK(!CloseHandle(mutex));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

CONTRACT(message_wait_ends_on_input_on_the_object_or_on_its_timeout) {
  contract::DrainQueue();
  // Nothing to wait for but input: a sleep of the timeout.
  DWORD start = GetTickCount();
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT));
  CHECK(GetTickCount() - start >= 150);
  // A message posted to the thread ends it at once: the index past the objects.
  CHECK(PostMessageA(nullptr, kCaseMessage, 5, 6));
  start = GetTickCount();
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT));
  CHECK(GetTickCount() - start < 1000);
  // A free object comes before input (the lowest index wins) and is taken.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
  REQUIRE(mutex != nullptr);
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), MsgWaitForMultipleObjects(1, &mutex, FALSE, 5000, QS_ALLINPUT));
  CHECK(ReleaseMutex(mutex));
  // The message is there to be read, as it was posted.
  MSG msg;
  REQUIRE(PeekMessageA(&msg, nullptr, kCaseMessage, kCaseMessage, PM_REMOVE));
  CHECK(msg.hwnd == nullptr);
  CHECK_EQ(static_cast<WPARAM>(5), msg.wParam);
  CHECK_EQ(static_cast<LPARAM>(6), msg.lParam);
  contract::DrainQueue();
  // Held by another thread and no input: its timeout.
  DWORD held_elsewhere = WAIT_FAILED, released = WAIT_FAILED;
  rig::Together({
      [&] {
        Sleep(50);
        held_elsewhere = MsgWaitForMultipleObjects(1, &mutex, FALSE, 100, QS_ALLINPUT);
        // Released by its owner meanwhile, it is given to this wait.
        released = MsgWaitForMultipleObjects(1, &mutex, FALSE, 10000, QS_ALLINPUT);
        if (released == WAIT_OBJECT_0) ReleaseMutex(mutex);
      },
      [&] {
        HANDLE its = CreateMutexA(nullptr, FALSE, kName);
        if (!its) return;
        if (WaitForSingleObject(its, 0) == WAIT_OBJECT_0) {
          Sleep(400);
          ReleaseMutex(its);
        }
        CloseHandle(its);
      },
  });
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), held_elsewhere);
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), released);
  CloseHandle(mutex);
}
