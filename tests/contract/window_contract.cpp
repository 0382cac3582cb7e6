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

CONTRACT(message_box_disables_its_owner_while_it_is_up) {
  HWND owner = rig::NewTopLevelWindow();
  REQUIRE(owner != nullptr);
  bool owner_enabled = true;
  HWND last_popup = nullptr;
  HWND box = nullptr;
  rig::WhileMessageBoxUp("Contract", [&](HWND up) {
    box = up;
    owner_enabled = IsWindowEnabled(owner) != FALSE;
    last_popup = GetLastActivePopup(owner);
  });
  CHECK_EQ(IDOK, MessageBoxA(owner, "Contract text", "Contract", MB_OK | MB_ICONEXCLAMATION));
  CHECK(box != nullptr);
  CHECK(!owner_enabled);
  CHECK(last_popup == box);
  CHECK(IsWindowEnabled(owner));
  CHECK(GetLastActivePopup(owner) == owner);
}
