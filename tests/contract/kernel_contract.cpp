// Mutexes and waits as the request lock relies on them: a name is one object
// for every thread and process, and says whether it existed; a mutex is its
// owner's until released (again and again, as often as taken), and a
// thread's end abandons it to the next waiter; a message wait ends on the
// object, on input, or on its timeout.
#include <algorithm>
#include <string>
#include <vector>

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

namespace {

// The process's user's SID as its bytes (empty when it cannot be read).
std::vector<BYTE> TokenUserBytes(DWORD* needed_out = nullptr) {
  std::vector<BYTE> info;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return info;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  info.resize(needed);
  if (!needed || !GetTokenInformation(token, TokenUser, info.data(), needed, &needed)) info.clear();
  CloseHandle(token);
  if (needed_out) *needed_out = needed;
  return info;
}

std::string UserSidText() {
  std::vector<BYTE> info = TokenUserBytes();
  if (info.empty()) return std::string();
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &text)) return std::string();
  std::string s = text;
  LocalFree(text);
  return s;
}

DWORD WINAPI TakesTheMutexThenEnds(void* mutex) {
  if (WaitForSingleObject(static_cast<HANDLE>(mutex), 10000) != WAIT_OBJECT_0) return 1;
  ReleaseMutex(static_cast<HANDLE>(mutex));
  return 42;
}

struct ThreadSeen {
  DWORD id;
  HRESULT com;
};
DWORD WINAPI ReportsItself(void* seen) {
  auto* s = static_cast<ThreadSeen*>(seen);
  s->id = GetCurrentThreadId();
  s->com = CoInitialize(nullptr);
  if (SUCCEEDED(s->com)) CoUninitialize();
  return 7;
}

}  // namespace

// The process's token gives its user: a TOKEN_USER whose SID follows it in
// the buffer, in the platform's layout (revision 1, a count, a 6-byte
// authority, the sub-authorities); the size is asked first, a buffer one
// byte short fails; the SID reads as text "S-1-...".
CONTRACT(token_user_sid_has_its_size_its_layout_and_its_text) {
  HANDLE token = nullptr;
  REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD needed = 0;
  SetLastError(contract::kMarker);
  CHECK(!GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  REQUIRE(needed > sizeof(TOKEN_USER) + 8);
  std::vector<BYTE> info(needed + 16, 0xAB);
  DWORD again = 0;
  SetLastError(contract::kMarker);
  CHECK(!GetTokenInformation(token, TokenUser, info.data(), needed - 1, &again));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  CHECK_EQ(needed, again);
  REQUIRE(GetTokenInformation(token, TokenUser, info.data(), needed, &again));
  CHECK(CloseHandle(token));
  const auto* user = reinterpret_cast<const TOKEN_USER*>(info.data());
  const auto* sid = static_cast<const BYTE*>(user->User.Sid);
  CHECK(sid >= info.data() + sizeof(TOKEN_USER) && sid + 8 <= info.data() + needed);
  CHECK_EQ(1, sid[0]);
  CHECK_EQ(static_cast<size_t>(needed), static_cast<size_t>(sid - info.data()) + 8u + 4u * sid[1]);
  CHECK_EQ(0xAB, info[needed]);
  LPSTR text = nullptr;
  REQUIRE(ConvertSidToStringSidA(user->User.Sid, &text));
  const std::string s = text;
  CHECK(LocalFree(text) == nullptr);
  wtest::Note(s);
  CHECK_STR("S-1-5-", s.substr(0, 6));
  CHECK_EQ(static_cast<size_t>(sid[1]) + 2, static_cast<size_t>(std::count(s.begin(), s.end(), '-')));
  SetLastError(contract::kMarker);
  CHECK(!ConvertSidToStringSidA(nullptr, &text));
  CHECK_EQ(static_cast<DWORD>(ERROR_INVALID_SID), GetLastError());
  // A token opened without the right to query gives nothing.
  REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &token));
  SetLastError(contract::kMarker);
  CHECK(!GetTokenInformation(token, TokenUser, info.data(), needed, &again));
  CHECK_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  CloseHandle(token);
}

// A mutex made with a descriptor from SDDL that grants the user: the user's
// own processes open it, by either call, in the machine's namespace.
// Descriptors freed with LocalFree; an SDDL of another revision, or none, is
// refused.
CONTRACT(mutex_made_with_a_descriptor_from_sddl_opens_for_its_user) {
  const std::string sid = UserSidText();
  REQUIRE(!sid.empty());
  const std::string sddl = "D:P(A;;GA;;;" + sid + ")(A;;GA;;;SY)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG size = 0;
  REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, &size));
  CHECK(size > 20u);
  SECURITY_ATTRIBUTES sa = {sizeof sa, descriptor, FALSE};
  const char name[] = "Global\\SuiteContract sddl mutex";
  SetLastError(contract::kMarker);
  HANDLE first = CreateMutexA(&sa, FALSE, name);
  REQUIRE(first != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  CHECK(LocalFree(descriptor) == nullptr);
  DWORD opened_again = contract::kMarker, opened_by_name = contract::kMarker;
  HANDLE again = nullptr, by_name = nullptr;
  rig::OnNewThread([&] {
    SetLastError(contract::kMarker);
    again = CreateMutexA(nullptr, FALSE, name);
    opened_again = GetLastError();
    SetLastError(contract::kMarker);
    by_name = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
    opened_by_name = GetLastError();
  });
  CHECK(again != nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), opened_again);
  CHECK(by_name != nullptr);
  CHECK_EQ(contract::kMarker, opened_by_name);
  if (by_name) {
    CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(by_name, 0));
    CHECK(ReleaseMutex(by_name));
    CloseHandle(by_name);
  }
  if (again) CloseHandle(again);
  CloseHandle(first);
  // A name no mutex has.
  SetLastError(contract::kMarker);
  CHECK(OpenMutexA(SYNCHRONIZE, FALSE, "Global\\SuiteContract no such mutex") == nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  SetLastError(contract::kMarker);
  CHECK(!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), 2, &descriptor, &size));
  CHECK_EQ(static_cast<DWORD>(ERROR_UNKNOWN_REVISION), GetLastError());
  CHECK(!ConvertStringSecurityDescriptorToSecurityDescriptorA("not a descriptor", SDDL_REVISION_1, &descriptor,
                                                              &size));
  CHECK(!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;GA;;;S-1-5-oops)", SDDL_REVISION_1, &descriptor,
                                                              &size));
}

// A mutex whose access list grants nobody: its maker's handle works, but no
// one, the maker's own process included, opens the name again.
CONTRACT(mutex_whose_access_list_grants_nobody_is_not_opened_again) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P", SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES sa = {sizeof sa, descriptor, FALSE};
  const char name[] = "SuiteContract locked mutex";
  HANDLE mine = CreateMutexA(&sa, TRUE, name);
  LocalFree(descriptor);
  REQUIRE(mine != nullptr);
  CHECK(ReleaseMutex(mine));
  SetLastError(contract::kMarker);
  HANDLE again = CreateMutexA(nullptr, FALSE, name);
  CHECK(again == nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  if (again) CloseHandle(again);
  SetLastError(contract::kMarker);
  HANDLE opened = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  CHECK(opened == nullptr);
  CHECK_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  if (opened) CloseHandle(opened);
  opened = OpenMutexA(SYNCHRONIZE, FALSE, name);
  CHECK_EQ(WINDOWS_OR_WINE(true, false, "Wine grants the right to wait on any object it opens"), opened == nullptr);
  if (opened) CloseHandle(opened);
  CloseHandle(mine);
}

// A thread of the process runs with an id and an apartment of its own: on a
// thread in the multithreaded apartment, which refuses a single-threaded
// initialisation, a new thread's succeeds. A wait on the thread's handle
// ends when it ends (no messages pumped meanwhile), and its exit code is
// STILL_ACTIVE until then and its routine's result after.
CONTRACT(thread_runs_with_its_own_id_and_apartment_and_ends_a_wait_on_it) {
  HRESULT multi = E_FAIL, refused = E_FAIL;
  DWORD waited = WAIT_FAILED, exit_code = 0, caller = 0;
  ThreadSeen seen = {0, E_FAIL};
  rig::OnNewThread([&] {
    multi = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    refused = CoInitialize(nullptr);
    caller = GetCurrentThreadId();
    HANDLE thread = CreateThread(nullptr, 0, ReportsItself, &seen, 0, nullptr);
    if (thread) {
      waited = WaitForSingleObject(thread, 10000);
      GetExitCodeThread(thread, &exit_code);
      CloseHandle(thread);
    }
    if (SUCCEEDED(multi)) CoUninitialize();
  });
  CHECK_EQ(S_OK, multi);
  CHECK_EQ(RPC_E_CHANGED_MODE, refused);
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), waited);
  CHECK_EQ(7u, exit_code);
  CHECK_EQ(S_OK, seen.com);
  CHECK(seen.id != 0 && seen.id != caller);

  // Blocked on a mutex this thread holds, the thread is still running.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  REQUIRE(mutex != nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, TakesTheMutexThenEnds, mutex, 0, &id);
  REQUIRE(thread != nullptr);
  CHECK(id != 0 && id != GetCurrentThreadId());
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 100));
  DWORD code = 0;
  CHECK(GetExitCodeThread(thread, &code));
  CHECK_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
  CHECK(ReleaseMutex(mutex));
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 10000));
  CHECK(GetExitCodeThread(thread, &code));
  CHECK_EQ(42u, code);
  CHECK(CloseHandle(thread));
  CHECK(CloseHandle(mutex));
}
