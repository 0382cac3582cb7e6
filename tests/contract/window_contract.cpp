// Windows, dialogs and timers as the suite relies on them: a modal dialog
// from a template disables its owner while it runs and is the owner's last
// active popup meanwhile; a message box does the same; timers tick with
// their identifier until killed.
#include <string>

#include "tests/contract/contract.h"

namespace {

struct DialogRun {
  HWND owner = nullptr;
  HWND dialog = nullptr;
  LPARAM param = 0;
  int ticks = 0;
  bool owner_enabled = true;
  HWND last_popup = nullptr;
  HWND parent = nullptr;
  BOOL killed = FALSE;
  BOOL killed_again = TRUE;
};

constexpr UINT_PTR kTimer = 7;

INT_PTR CALLBACK ContractDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  static DialogRun* run = nullptr;
  if (message == WM_INITDIALOG) {
    run = reinterpret_cast<DialogRun*>(lparam);
    run->dialog = dialog;
    run->param = lparam;
    SetTimer(dialog, kTimer, 20, nullptr);
    return TRUE;
  }
  if (message == WM_TIMER && run && wparam == kTimer) {
    // The second tick: the dialog has been shown and activated meanwhile.
    if (++run->ticks < 2) return TRUE;
    run->owner_enabled = IsWindowEnabled(run->owner) != FALSE;
    run->last_popup = GetLastActivePopup(run->owner);
    run->parent = GetParent(dialog);
    run->killed = KillTimer(dialog, kTimer);
    run->killed_again = KillTimer(dialog, kTimer);
    EndDialog(dialog, 42);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

CONTRACT(window_without_popups_is_its_own_last_active_popup) {
  HWND window = rig::NewTopLevelWindow();
  REQUIRE(window != nullptr);
  CHECK(GetLastActivePopup(window) == window);
  CHECK(IsWindowEnabled(window));
  CHECK(GetActiveWindow() == window);
}

CONTRACT(dialog_disables_its_owner_while_it_runs) {
  DialogRun run;
  run.owner = rig::NewTopLevelWindow();
  REQUIRE(run.owner != nullptr);
  const INT_PTR result = DialogBoxParamA(rig::DialogModule(), MAKEINTRESOURCEA(kContractDialog), run.owner,
                                         ContractDialogProc, reinterpret_cast<LPARAM>(&run));
  CHECK_EQ(42, result);
  CHECK(run.dialog != nullptr);
  CHECK_EQ(2, run.ticks);
  CHECK(!run.owner_enabled);
  CHECK(run.last_popup == run.dialog);
  CHECK(run.parent == run.owner);
  CHECK(run.killed);
  CHECK(!run.killed_again);
  // Ended, it gives its owner back.
  CHECK(IsWindowEnabled(run.owner));
  CHECK(GetLastActivePopup(run.owner) == run.owner);
  CHECK(!IsWindow(run.dialog));
}

// The same for the wide form, whose text may hold what the code page lacks.
CONTRACT(message_box_disables_its_owner_while_it_is_up) {
  HWND owner = rig::NewTopLevelWindow();
  REQUIRE(owner != nullptr);
  for (bool wide : {false, true}) {
    wtest::Note(wide ? "MessageBoxW" : "MessageBoxA");
    bool owner_enabled = true;
    HWND last_popup = nullptr;
    HWND box = nullptr;
    rig::WhileMessageBoxUp("Contract", [&](HWND up) {
      box = up;
      owner_enabled = IsWindowEnabled(owner) != FALSE;
      last_popup = GetLastActivePopup(owner);
    });
    const int answer =
        wide ? MessageBoxW(owner, contract::Wide(u"Contract \u2192 \u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac").c_str(),
                           contract::Wide(u"Contract").c_str(), MB_OK | MB_ICONEXCLAMATION)
             : MessageBoxA(owner, "Contract text", "Contract", MB_OK | MB_ICONEXCLAMATION);
    CHECK_EQ(IDOK, answer);
    CHECK(box != nullptr);
    CHECK(!owner_enabled);
    CHECK(last_popup == box);
    CHECK(IsWindowEnabled(owner));
    CHECK(GetLastActivePopup(owner) == owner);
  }
}

// A window moved is where it was put; its client area lies inside it, from
// (0, 0) in its own coordinates to its size, and converts to the screen.
CONTRACT(window_moved_is_where_it_was_put_with_its_client_area_inside) {
  HWND window = rig::NewTopLevelWindow();
  REQUIRE(window != nullptr);
  CHECK(MoveWindow(window, -500, -400, 320, 240, TRUE));
  RECT frame = {};
  REQUIRE(GetWindowRect(window, &frame));
  CHECK_EQ(-500L, frame.left);
  CHECK_EQ(-400L, frame.top);
  CHECK_EQ(-180L, frame.right);
  CHECK_EQ(-160L, frame.bottom);
  RECT client = {};
  REQUIRE(GetClientRect(window, &client));
  CHECK_EQ(0L, client.left);
  CHECK_EQ(0L, client.top);
  CHECK(client.right > 0 && client.right <= 320);
  CHECK(client.bottom > 0 && client.bottom <= 240);
  POINT origin = {0, 0};
  REQUIRE(ClientToScreen(window, &origin));
  POINT corner = {client.right, client.bottom};
  REQUIRE(ClientToScreen(window, &corner));
  CHECK(origin.x >= frame.left && origin.y >= frame.top);
  CHECK(corner.x <= frame.right && corner.y <= frame.bottom);
  CHECK_EQ(client.right, corner.x - origin.x);
  CHECK_EQ(client.bottom, corner.y - origin.y);
  CHECK(UpdateWindow(window));
}

CONTRACT(rectangles_intersect_where_both_are_and_an_empty_one_has_no_area) {
  struct Case {
    RECT a, b;
    BOOL overlap;
    RECT both;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}},  // sharing an edge only
      {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}},
      {{-30, -30, -10, -10}, {-20, -25, 5, 5}, TRUE, {-20, -25, -10, -10}},
  };
  for (const Case& c : cases) {
    RECT out = {7, 7, 7, 7};
    CHECK_EQ(c.overlap, IntersectRect(&out, &c.a, &c.b));
    CHECK(out.left == c.both.left && out.top == c.both.top && out.right == c.both.right &&
          out.bottom == c.both.bottom);
  }
  const RECT flat = {0, 0, 0, 5}, inverted = {5, 5, 1, 1}, square = {1, 1, 2, 2};
  CHECK(IsRectEmpty(&flat));
  CHECK(IsRectEmpty(&inverted));
  CHECK(!IsRectEmpty(&square));
}

// EnableWindow gives whether the window was disabled before.
CONTRACT(enable_window_gives_the_state_before) {
  HWND window = rig::NewTopLevelWindow();
  REQUIRE(window != nullptr);
  CHECK(!EnableWindow(window, FALSE));
  CHECK(!IsWindowEnabled(window));
  CHECK(EnableWindow(window, FALSE));
  CHECK(EnableWindow(window, TRUE));
  CHECK(IsWindowEnabled(window));
  CHECK(!EnableWindow(window, TRUE));
}

// The rig's window is the foreground window, a top-level one without an
// owner; a window of the thread holds the capture until it is released; the
// cursor set is the one got, and setting gives the one before.
CONTRACT(foreground_capture_and_cursor_of_the_thread) {
  HWND window = rig::NewTopLevelWindow();
  REQUIRE(window != nullptr);
  CHECK(GetForegroundWindow() == window);
  CHECK_EQ(0L, GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
  CHECK(GetWindow(window, GW_OWNER) == nullptr);
  ReleaseCapture();
  CHECK(SetCapture(window) == nullptr);
  CHECK(GetCapture() == window);
  CHECK(ReleaseCapture());
  CHECK(GetCapture() == nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  REQUIRE(arrow != nullptr);
  REQUIRE(wait != nullptr);
  CHECK(arrow != wait);
  CHECK(LoadCursorA(nullptr, IDC_WAIT) == wait);  // the system's shared cursor
  SetCursor(arrow);
  CHECK(SetCursor(wait) == arrow);
  CHECK(GetCursor() == wait);
  CHECK(SetCursor(arrow) == wait);
}

namespace {

constexpr int kCheckBox = 1001;
constexpr int kTextItem = 1002;

struct ItemsRun {
  BOOL checked = FALSE, unchecked = FALSE, texted = FALSE;
  UINT after_check = 99, after_uncheck = 99;
  std::string text;
};

INT_PTR CALLBACK ItemsDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* run = reinterpret_cast<ItemsRun*>(lparam);
  run->checked = CheckDlgButton(dialog, kCheckBox, BST_CHECKED);
  run->after_check = IsDlgButtonChecked(dialog, kCheckBox);
  run->unchecked = CheckDlgButton(dialog, kCheckBox, BST_UNCHECKED);
  run->after_uncheck = IsDlgButtonChecked(dialog, kCheckBox);
  run->texted = SetDlgItemTextA(dialog, kTextItem, "Printer: Contract");
  run->text = rig::DialogItemText(dialog, kTextItem);
  EndDialog(dialog, 5);
  return TRUE;
}

}  // namespace

// A dialog's check box holds the state set, and its text item the text.
CONTRACT(dialog_items_hold_their_check_and_their_text) {
  ItemsRun run;
  HWND owner = rig::NewTopLevelWindow();
  REQUIRE(owner != nullptr);
  CHECK_EQ(5, DialogBoxParamA(rig::DialogModule(), MAKEINTRESOURCEA(kContractDialog), owner, ItemsDialogProc,
                              reinterpret_cast<LPARAM>(&run)));
  CHECK(run.checked);
  CHECK_EQ(static_cast<UINT>(BST_CHECKED), run.after_check);
  CHECK(run.unchecked);
  CHECK_EQ(static_cast<UINT>(BST_UNCHECKED), run.after_uncheck);
  CHECK(run.texted);
  CHECK_STR("Printer: Contract", run.text);
}

// Each thread has its own active window and its own queue: this thread's
// active window is not another thread's, and a message another thread posts
// to a window of this one goes to this thread's queue, not to the poster's.
CONTRACT(active_window_and_queue_are_the_threads_own) {
  contract::DrainQueue();
  const UINT kCaseMessage = WM_APP + 23;
  HWND mine = rig::NewTopLevelWindow();
  REQUIRE(mine != nullptr);
  CHECK(GetActiveWindow() == mine);
  HWND other_active = mine;
  BOOL posted = FALSE, other_saw = TRUE;
  rig::OnNewThread([&] {
    other_active = GetActiveWindow();
    posted = PostMessageA(mine, kCaseMessage, 3, 4);
    MSG msg;
    other_saw = PeekMessageA(&msg, nullptr, kCaseMessage, kCaseMessage, PM_REMOVE);
  });
  CHECK(other_active == nullptr);
  CHECK(posted);
  CHECK(!other_saw);
  MSG msg;
  REQUIRE(PeekMessageA(&msg, nullptr, kCaseMessage, kCaseMessage, PM_REMOVE));
  CHECK(msg.hwnd == mine);
  CHECK_EQ(static_cast<WPARAM>(3), msg.wParam);
  CHECK_EQ(static_cast<LPARAM>(4), msg.lParam);
  contract::DrainQueue();
}
