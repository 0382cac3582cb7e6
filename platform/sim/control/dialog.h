// Test-only controls of the simulated dialogs: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_dialog.h"

namespace sim {
namespace dialog {

// Runs while the next dialog is up, after WM_INITDIALOG. When it returns and
// the dialog has not ended, the user closes it with the close box
// (WM_COMMAND IDCANCEL). No script queued: the close box right away.
void QueueScript(std::function<void(HWND dialog)> script);

// Sends a message to the dialog procedure of a running dialog; its result.
INT_PTR Send(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// A push button (or Enter / Esc for 1 / 2): WM_COMMAND with BN_CLICKED.
INT_PTR Press(HWND dialog, int id);
// An automatic check box clicked: its state flips between checked and
// unchecked, then the dialog gets the WM_COMMAND.
INT_PTR Click(HWND dialog, int id);
// Sets a control's state as the user leaves it (no message), e.g. indeterminate.
void SetCheck(HWND dialog, int id, UINT state);
UINT Check(HWND dialog, int id);
std::string ItemText(HWND dialog, int id);

struct Session {
  HWND dialog;
  HINSTANCE instance;
  ULONG_PTR template_id;  // the resource id when given as MAKEINTRESOURCE
  HWND parent;
  LPARAM param;
  INT_PTR init_result;    // what the procedure gave for WM_INITDIALOG
  bool ended;
  INT_PTR result;         // the value given to EndDialog
};
// Every dialog run, in order (controls stay readable after it ended).
const std::vector<Session>& Sessions();

}  // namespace dialog
}  // namespace sim
