// A thread's messages as the request lock's pump and the announcements of
// changed printer settings rely on them: posted messages come in the order
// posted, the quit after them; a dispatch calls the window's procedure; a
// send with SMTO_ABORTIFHUNG skips at once a window whose thread has taken no
// message for more than five seconds, and waits its timeout for one frozen
// less long ago; a message another thread sends is taken only where the
// thread takes sent messages (a library's own thread disabling its caller's
// window).
#include <vector>

#include "tests/contract/contract.h"

namespace {

constexpr UINT kFirst = WM_APP + 21;
constexpr UINT kSecond = WM_APP + 22;

// What a send costs: its result and the time it took.
struct Sent {
  LRESULT result;
  DWORD ms;
};
Sent SendTimed(HWND to, UINT flags, UINT timeout) {
  DWORD_PTR answer = 0;
  const DWORD start = GetTickCount();
  const LRESULT r = SendMessageTimeoutA(to, WM_NULL, 0, 0, flags, timeout, &answer);
  return Sent{r, GetTickCount() - start};
}

}  // namespace

CONTRACT(peek_gives_posted_messages_in_order_and_the_quit_after_them) {
  contract::DrainQueue();
  PostQuitMessage(3);
  CHECK(PostMessageA(nullptr, kFirst, 1, 2));
  CHECK(PostMessageA(nullptr, kSecond, 3, 4));
  MSG msg;
  // A look leaves the message where it is.
  REQUIRE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  CHECK_EQ(kFirst, msg.message);
  REQUIRE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(kFirst, msg.message);
  CHECK_EQ(static_cast<WPARAM>(1), msg.wParam);
  CHECK_EQ(static_cast<LPARAM>(2), msg.lParam);
  REQUIRE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(kSecond, msg.message);
  // The quit comes when no posted message is left, with its exit code.
  REQUIRE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  CHECK_EQ(static_cast<WPARAM>(3), msg.wParam);
  CHECK(!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

CONTRACT(dispatch_calls_the_windows_procedure_and_gives_its_result) {
  contract::DrainQueue();
  std::vector<UINT> seen;
  WPARAM seen_wparam = 0;
  HWND window = rig::NewWindowWithProcedure([&](HWND, UINT message, WPARAM wparam, LPARAM, bool* handled) {
    if (message != kFirst) return LRESULT(0);
    seen.push_back(message);
    seen_wparam = wparam;
    *handled = true;
    return LRESULT(77);
  });
  REQUIRE(window != nullptr);
  CHECK(PostMessageA(window, kFirst, 9, 0));
  MSG msg;
  bool found = false;
  while (!found && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != kFirst) {
      DispatchMessageA(&msg);
      continue;
    }
    found = true;
    CHECK(msg.hwnd == window);
    // Nothing to translate in a message that is no key's.
    CHECK(!TranslateMessage(&msg));
    CHECK_EQ(static_cast<LRESULT>(77), DispatchMessageA(&msg));
  }
  CHECK(found);
  CHECK_EQ(static_cast<size_t>(1), seen.size());
  CHECK_EQ(static_cast<WPARAM>(9), seen_wparam);
}

CONTRACT(send_skips_at_once_a_window_whose_thread_is_hung) {
  HWND other = rig::NewWindowOfAnotherThread();
  REQUIRE(other != nullptr);
  rig::FreezeItsThread(other);
  Sleep(5500);  // no message taken for more than five seconds: hung
  const Sent broadcast = SendTimed(HWND_BROADCAST, SMTO_NORMAL | SMTO_ABORTIFHUNG, 3000);
  CHECK(broadcast.result != 0);
  CHECK(broadcast.ms < 1500);
  const Sent direct = SendTimed(other, SMTO_NORMAL | SMTO_ABORTIFHUNG, 3000);
  CHECK_EQ(static_cast<LRESULT>(0), direct.result);
  CHECK(direct.ms < 1500);
  // The wide form alike, announcing a printer's device mode by its wide name.
  const std::string name = rig::PrinterA();
  const contract::WideString printer(name.begin(), name.end());
  DWORD_PTR answer = 0;
  const DWORD start = GetTickCount();
  CHECK(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer.c_str()),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, 3000, &answer) != 0);
  CHECK(GetTickCount() - start < 1500);
}

CONTRACT(send_waits_its_timeout_for_a_window_frozen_less_than_five_seconds_ago) {
  HWND other = rig::NewWindowOfAnotherThread();
  REQUIRE(other != nullptr);
  rig::FreezeItsThread(other);
  // Not hung yet: the broadcast waits for it as for any window that does not answer.
  const Sent broadcast = SendTimed(HWND_BROADCAST, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000);
  CHECK(broadcast.result != 0);
  CHECK(broadcast.ms >= 900);
  CHECK(broadcast.ms < 4000);
  SetLastError(contract::kMarker);
  const Sent direct = SendTimed(other, SMTO_NORMAL | SMTO_ABORTIFHUNG, 500);
  const DWORD error = GetLastError();
  CHECK_EQ(static_cast<LRESULT>(0), direct.result);
  CHECK_EQ(static_cast<DWORD>(ERROR_TIMEOUT), error);
  CHECK(direct.ms >= 400);
  CHECK(direct.ms < 4000);
}

namespace {

struct Disabling {
  HWND window;
  BOOL was_disabled;
};

DWORD WINAPI DisablesTheWindow(void* context) {
  auto* d = static_cast<Disabling*>(context);
  d->was_disabled = EnableWindow(d->window, FALSE);
  return 0;
}

}  // namespace

// A thread that disables a window of another thread waits until that thread
// takes the message it sends: a plain wait on the thread takes none (both
// wait), a message wait for QS_SENDMESSAGE wakes for it (and not for a
// posted message), and a peek limited to sent messages handles it, gives
// nothing back and leaves the posted message where it is.
CONTRACT(disabling_another_threads_window_waits_until_that_thread_takes_sent_messages) {
  contract::DrainQueue();
  HWND mine = rig::NewTopLevelWindow();
  REQUIRE(mine != nullptr);
  CHECK(PostMessageA(mine, kFirst, 7, 8));
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_SENDMESSAGE));
  Disabling d = {mine, TRUE};
  HANDLE thread = CreateThread(nullptr, 0, DisablesTheWindow, &d, 0, nullptr);
  REQUIRE(thread != nullptr);
  CHECK_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 300));
  DWORD r = WAIT_FAILED;
  int woken = 0;
  MSG msg;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 10000) {
    r = MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    ++woken;
    CHECK(!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE));
  }
  CHECK_EQ(static_cast<DWORD>(WAIT_OBJECT_0), r);
  CHECK(woken >= 1);
  CHECK(!d.was_disabled);
  CHECK(!IsWindowEnabled(mine));
  REQUIRE(PeekMessageA(&msg, nullptr, kFirst, kFirst, PM_REMOVE));
  CHECK(msg.hwnd == mine);
  CHECK_EQ(static_cast<WPARAM>(7), msg.wParam);
  CloseHandle(thread);
  EnableWindow(mine, TRUE);
  contract::DrainQueue();
}
