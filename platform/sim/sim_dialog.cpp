/*
 * Runs modal dialogs without a screen. DialogBoxParamA makes the window, sends WM_INITDIALOG to
 * the procedure, lets the next queued script act as the user and then pumps messages until
 * EndDialog has marked the session as ended. Scripts drive the procedure through Send, Press and
 * Click, and share the table of control states with the API calls. Sessions and control states
 * outlast the dialog, so tests can read them until a reset.
 */
#include "platform/sim/control/dialog.h"

#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/user.h"

namespace {

struct Control {
  UINT check = BST_UNCHECKED;
  std::string text;
};

struct Running {
  DLGPROC proc = nullptr;
  // An index, since the vector of sessions may move its elements when a nested dialog adds one.
  size_t session = 0;
  std::map<int, Control> controls;
  bool running = false;
};

struct Dialogs {
  std::deque<std::function<void(HWND)>> scripts;
  std::vector<sim::dialog::Session> sessions;
  std::map<HWND, Running> dialogs;
};

Dialogs& D() {
  static Dialogs d;
  return d;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { D() = Dialogs(); });
  }
} reset_hook;

Running* Find(HWND dialog) {
  auto it = D().dialogs.find(dialog);
  return it == D().dialogs.end() ? nullptr : &it->second;
}

sim::dialog::Session* SessionOf(HWND dialog) {
  Running* r = Find(dialog);
  return r ? &D().sessions[r->session] : nullptr;
}

}  // namespace

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND parent, DLGPROC proc,
                        LPARAM param) {
  // A resource number is passed as a pointer below 0x10000, so a nonzero upper part means a real
  // name.
  ULONG_PTR id = reinterpret_cast<ULONG_PTR>(template_name);
  std::ostringstream detail;
  if (id >> 16) detail << "template " << template_name;
  else detail << "template #" << id;
  if (sim::Enter("DialogBoxParamA", detail.str())) return -1;
  if (!proc) return -1;
  HWND dialog = sim::user::CreateTopLevel(RECT{100, 100, 560, 300}, RECT{103, 122, 557, 297},
                                          parent);
  sim::dialog::Session s{dialog, instance, (id >> 16) ? 0 : id, parent, param, 0, false, 0};
  D().sessions.push_back(s);
  Running& r = D().dialogs[dialog];
  r.proc = proc;
  r.session = D().sessions.size() - 1;
  r.running = true;
  // The owner is disabled while the dialog runs, and the dialog is its last
  // active popup.
  const bool owner_was_enabled = parent && IsWindowEnabled(parent);
  // An owner that was disabled beforehand is left alone and is not enabled at the end either.
  if (owner_was_enabled) sim::user::EnableAsTheCallingThread(parent, false);
  if (parent) sim::user::SetLastActivePopup(parent, dialog);
  auto ended = [dialog] { return SessionOf(dialog)->ended; };
  D().sessions[r.session].init_result = proc(dialog, WM_INITDIALOG, 0, param);
  // A procedure that ends the dialog in WM_INITDIALOG leaves the script for the next dialog. The
  // script leaves the queue before it runs, so a dialog it opens takes the one after it.
  if (!ended() && !D().scripts.empty()) {
    auto script = std::move(D().scripts.front());
    D().scripts.pop_front();
    script(dialog);
  }
  // The modal loop: the dialog's posted messages and timer ticks go to its
  // procedure until it ends, or until nothing more can arrive, when the user
  // closes it with the close box.
  while (!ended()) {
    MSG m;
    std::function<void()> action;
    if (!sim::msg::Next(&m, &action)) break;
    if (action) action();
    else if (m.hwnd == dialog) proc(dialog, m.message, m.wParam, m.lParam);
  }
  if (!ended()) proc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // From here EndDialog and Send refuse this dialog, though its entry stays.
  Find(dialog)->running = false;
  if (owner_was_enabled) sim::user::EnableAsTheCallingThread(parent, true);
  if (parent) sim::user::SetLastActivePopup(parent, nullptr);
  sim::msg::ForgetWindow(dialog);
  sim::user::DestroyTopLevel(dialog);
  const sim::dialog::Session& done = *SessionOf(dialog);
  // A dialog left open by its procedure cannot be modelled; report the failure value.
  return done.ended ? done.result : -1;
}

// Only marks the session; the window goes when DialogBoxParamA sees the mark. The first result
// stands: after EndDialog(1), EndDialog(2) returns TRUE but the dialog still gives 1.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (sim::Enter("EndDialog", std::to_string(static_cast<long long>(result)))) return FALSE;
  Running* r = Find(dialog);
  if (!r || !r->running) return FALSE;
  sim::dialog::Session* s = SessionOf(dialog);
  if (!s->ended) {
    s->ended = true;
    s->result = result;
  }
  return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  std::ostringstream detail;
  detail << id << "=" << check;
  if (sim::Enter("CheckDlgButton", detail.str())) return FALSE;
  Running* r = Find(dialog);
  if (!r) return FALSE;
  // Control states are made on first use without consulting the template, so an id it lacks is
  // accepted as well.
  r->controls[id].check = check;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  if (sim::Enter("IsDlgButtonChecked", std::to_string(id))) return 0;
  Running* r = Find(dialog);
  if (!r) return 0;
  auto it = r->controls.find(id);
  return it == r->controls.end() ? BST_UNCHECKED : it->second.check;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  std::string t = text ? text : "";
  if (sim::Enter("SetDlgItemTextA", std::to_string(id) + "=" + t)) return FALSE;
  Running* r = Find(dialog);
  if (!r) return FALSE;
  r->controls[id].text = t;
  return TRUE;
}

namespace sim {
namespace dialog {

void QueueScript(std::function<void(HWND)> script) { D().scripts.push_back(std::move(script)); }

// Calls the procedure at once, past the message queue, and gives 0 once the session has ended.
INT_PTR Send(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Running* r = Find(dialog);
  if (!r || !r->running || SessionOf(dialog)->ended) return 0;
  return r->proc(dialog, message, wparam, lparam);
}

INT_PTR Press(HWND dialog, int id) { return Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The check flips before the procedure hears of it, so the procedure reads the new state. An
// indeterminate box becomes checked.
INT_PTR Click(HWND dialog, int id) {
  Running* r = Find(dialog);
  if (!r) return 0;
  UINT& c = r->controls[id].check;
  c = (c == BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED;
  return Press(dialog, id);
}

// Unlike Click, this tells the procedure nothing; it also bypasses Enter, so it is neither logged
// nor failed by injection.
void SetCheck(HWND dialog, int id, UINT state) {
  if (Running* r = Find(dialog)) r->controls[id].check = state;
}

UINT Check(HWND dialog, int id) {
  Running* r = Find(dialog);
  if (!r) return BST_UNCHECKED;
  auto it = r->controls.find(id);
  return it == r->controls.end() ? BST_UNCHECKED : it->second.check;
}

std::string ItemText(HWND dialog, int id) {
  Running* r = Find(dialog);
  if (!r) return std::string();
  auto it = r->controls.find(id);
  return it == r->controls.end() ? std::string() : it->second.text;
}

const std::vector<Session>& Sessions() { return D().sessions; }

}  // namespace dialog
}  // namespace sim
