// Simulated modal dialogs from resources: DialogBoxParamA runs a session in
// which the dialog procedure gets WM_INITDIALOG and then whatever the test's
// script sends it, while the script reads and sets the controls the way a
// user would. Controls are identified by id and hold a check state and a text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_types.h"

#define WM_CLOSE 0x0010
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define BN_CLICKED 0
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)((WORD)(l) | ((DWORD)(WORD)(h) << 16)))

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND parent, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);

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
bool HasItemText(HWND dialog, int id);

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
