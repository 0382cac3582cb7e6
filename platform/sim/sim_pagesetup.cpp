/*
 * Plays the Page Setup dialog, in its A and W forms, from answers queued beforehand. PageSetup
 * checks the caller's record, notes what it was handed, takes the next answer, shows a window
 * while the answer's `look` runs, and on acceptance writes blocks, margins and paper size back
 * into the record. Blocks it replaces are freed and the new ones are the caller's to free. The
 * outcome of the last call stays in S() for CommDlgExtendedError, and a reset clears everything.
 */
#include "platform/sim/control/pagesetup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/memory.h"
#include "platform/sim/control/profile.h"
#include "platform/sim/control/spooler.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"
#include "platform/sim/control/user.h"

namespace {

struct State {
  std::deque<sim::pagesetup::Answer> answers;
  std::vector<sim::pagesetup::Shown> shown;
  DWORD last_error = 0;
};

State& S() {
  static State s;
  return s;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { S() = State(); });
  }
} reset_hook;

// Copies the bytes, so that a Shown keeps what was handed in even after the dialog frees the
// block. Null, a handle that is no block, and a failed lock all give an empty vector.
std::vector<BYTE> CopyBlock(HGLOBAL block) {
  std::vector<BYTE> bytes;
  if (!block || !sim::mem::IsBlock(block)) return bytes;
  SIZE_T size = GlobalSize(block);
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
  if (p) {
    bytes.assign(p, p + size);
    GlobalUnlock(block);
  }
  return bytes;
}

// A movable block as the dialog hands one back; the caller frees it.
HGLOBAL NewMoveable(const void* data, SIZE_T bytes) {
  return sim::mem::MakeBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, data, bytes);
}

// The printer the answer names, as the dialog keeps it.
std::u16string DeviceOf(const sim::pagesetup::Answer& a) {
  // The wide name wins when both are given.
  return a.device_w.empty() ? sim::text::FromAnsi(a.device) : a.device_w;
}

// A device-names block: the record, then the driver, device and port names
// with their zeros, each found at its offset (in characters of the form).
template <typename Char>
HGLOBAL DevNamesFor(const sim::pagesetup::Answer& a) {
  // Room for the record comes first and is filled in last, once the offsets are known. With the
  // driver "winspool" the narrow form has the driver at 8 and the device at 17 (eight letters and
  // a zero on); the wide form, counting in two-byte characters, has them at 4 and 13.
  std::vector<BYTE> bytes(sizeof(DEVNAMES));
  auto put = [&bytes](const std::u16string& text) {
    WORD offset = static_cast<WORD>(bytes.size() / sizeof(Char));
    std::basic_string<Char> s;
    if (sizeof(Char) == 1) {
      const std::string ansi = sim::text::ToAnsi(text);
      s.assign(ansi.begin(), ansi.end());
    } else {
      s.assign(text.begin(), text.end());
    }
    const BYTE* raw = reinterpret_cast<const BYTE*>(s.c_str());
    bytes.insert(bytes.end(), raw, raw + (s.size() + 1) * sizeof(Char));
    return offset;
  };
  DEVNAMES names{};
  names.wDriverOffset = put(sim::text::FromAnsi(a.driver));
  names.wDeviceOffset = put(DeviceOf(a));
  names.wOutputOffset = put(sim::text::FromAnsi(a.port));
  std::memcpy(bytes.data(), &names, sizeof names);
  return NewMoveable(bytes.data(), bytes.size());
}

HGLOBAL DevModeFor(const sim::pagesetup::Answer& a, bool wide) {
  DEVMODEW dm{};
  const std::u16string device = DeviceOf(a);
  // One character short of the field at most, so the zero already there ends a long name.
  std::memcpy(dm.dmDeviceName, device.data(), std::min<size_t>(device.size(), CCHDEVICENAME - 1) * sizeof(WCHAR));
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmCopies = 1;
  if (wide) return NewMoveable(&dm, sizeof dm);
  // Both forms are built from the same wide record, so they hold the same settings.
  const DEVMODEA narrow = sim::spool::ToAnsi(dm);
  return NewMoveable(&narrow, sizeof narrow);
}

// The user's edits to the device mode the dialog holds, within the block and
// within its public part.
template <typename DevMode>
void EditDevMode(HGLOBAL block, const sim::pagesetup::Answer& a) {
  if (!block || !sim::mem::IsBlock(block)) return;
  SIZE_T size = GlobalSize(block);
  auto* dm = static_cast<DevMode*>(GlobalLock(block));
  if (!dm) return;
  // dmSize is read only if the block reaches that far. A block of 200 bytes with a dmSize of 156
  // is edited within the first 156; the driver's private data behind them stays as it is.
  if (size >= offsetof(DevMode, dmSize) + sizeof(WORD) && dm->dmSize < size) size = dm->dmSize;
  // Zero in the answer means the user left the setting alone; a field is written only if it lies
  // wholly inside the size found above.
  if (a.orientation && size >= offsetof(DevMode, dmOrientation) + sizeof(short)) dm->dmOrientation = a.orientation;
  if (a.paper_code && size >= offsetof(DevMode, dmPaperSize) + sizeof(short)) dm->dmPaperSize = a.paper_code;
  if (a.copies && size >= offsetof(DevMode, dmCopies) + sizeof(short)) dm->dmCopies = a.copies;
  GlobalUnlock(block);
}

// The printer the dialog opens on when it is handed none.
std::u16string DefaultPrinter() {
  // The entry reads name, driver, port: "Laser,winspool,LPT1:" gives "Laser". Without a comma the
  // whole entry is the name; an empty or unknown one falls back to the fixed name.
  const std::u16string entry = sim::profile::GetW("windows", "device");
  const std::u16string name = entry.substr(0, entry.find(u','));
  return !name.empty() && sim::spool::HasPrinter(name) ? name : u"Default Printer";
}

// The dialog of either form: `Record` a PAGESETUPDLGA or W, `DevMode` its
// device mode, `Char` the characters of its device names.
template <typename Record, typename DevMode, typename Char>
BOOL PageSetup(const char* function, Record* record) {
  const bool wide = sizeof(Char) == 2;
  std::ostringstream d;
  if (record) {
    d << "flags=0x" << std::hex << record->Flags << std::dec << " margins=" << record->rtMargin.left
      << "," << record->rtMargin.top << "," << record->rtMargin.right << ","
      << record->rtMargin.bottom;
  }
  if (sim::Enter(function, d.str())) {
    S().last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (!record || record->lStructSize != sizeof(Record)) {
    S().last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  sim::pagesetup::Shown shown{};
  shown.lStructSize = record->lStructSize;
  shown.hwndOwner = record->hwndOwner;
  shown.Flags = record->Flags;
  shown.rtMargin = record->rtMargin;
  shown.has_devmode = record->hDevMode != nullptr;
  shown.devmode_moveable = shown.has_devmode && sim::mem::IsMoveable(record->hDevMode);
  shown.devmode = CopyBlock(record->hDevMode);
  shown.has_devnames = record->hDevNames != nullptr;
  shown.devnames_moveable = shown.has_devnames && sim::mem::IsMoveable(record->hDevNames);
  shown.devnames = CopyBlock(record->hDevNames);
  shown.wide = wide;
  // Noted before the answer is looked at, so failed and cancelled dialogs are listed too; a record
  // refused above is not.
  S().shown.push_back(shown);

  sim::pagesetup::Answer answer;
  if (!S().answers.empty()) {
    answer = S().answers.front();
    // Taken off the queue before `look` runs, so a dialog opened from there gets the next answer.
    S().answers.pop_front();
  }
  // A failure comes before any window is made, so the owner is not touched.
  if (answer.kind == sim::pagesetup::Answer::Fail) {
    S().last_error = answer.error;
    return FALSE;
  }
  // Up: a window of its own, owned by the record's owner, which is disabled
  // meanwhile and whose last active popup it is.
  const HWND owner = record->hwndOwner;
  // An owner the program had disabled itself must stay disabled afterwards.
  const bool owner_was_enabled = owner && IsWindowEnabled(owner);
  const HWND dialog = sim::user::CreateTopLevel(RECT{200, 150, 640, 520}, RECT{203, 172, 637, 517}, owner);
  if (owner_was_enabled) sim::user::SetEnabled(owner, false);
  if (owner) sim::user::SetLastActivePopup(owner, dialog);
  if (answer.look) answer.look(dialog, "Page Setup");
  // Enabled before the dialog goes: on Windows, destroying a dialog while its owner is still
  // disabled makes another window active.
  if (owner_was_enabled) sim::user::SetEnabled(owner, true);
  if (owner) sim::user::SetLastActivePopup(owner, nullptr);
  sim::user::DestroyTopLevel(dialog);
  if (answer.kind == sim::pagesetup::Answer::Cancel) {
    // Zero is how the caller tells a cancel from a failure, as both return FALSE.
    S().last_error = 0;
    return FALSE;
  }
  // Another printer, or none handed in: the dialog gives blocks of its own.
  if (!answer.device.empty() || !answer.device_w.empty() || !record->hDevMode || !record->hDevNames) {
    if (answer.device.empty() && answer.device_w.empty()) answer.device_w = DefaultPrinter();
    // Both blocks are replaced even if only one was missing, so that they name the same printer.
    if (record->hDevMode) GlobalFree(record->hDevMode);
    if (record->hDevNames) GlobalFree(record->hDevNames);
    record->hDevMode = DevModeFor(answer, wide);
    record->hDevNames = DevNamesFor<Char>(answer);
  }
  EditDevMode<DevMode>(record->hDevMode, answer);
  // Raw bytes given by the answer replace whatever names the record holds by now; an empty vector
  // leaves a null handle.
  if (answer.devnames) {
    if (record->hDevNames) GlobalFree(record->hDevNames);
    record->hDevNames =
        answer.devnames->empty() ? nullptr : NewMoveable(answer.devnames->data(), answer.devnames->size());
  }
  // Comes after the last replacement, so it is the block the caller receives whose locks fail.
  if (answer.devnames_lock_fails && record->hDevNames) sim::mem::FailLocks(record->hDevNames);
  if (!answer.keeps_margins) record->rtMargin = answer.margins;
  record->ptPaperSize = answer.paper_size;
  S().last_error = 0;
  return TRUE;
}

}  // namespace

BOOL PageSetupDlgA(LPPAGESETUPDLGA record) {
  return PageSetup<PAGESETUPDLGA, DEVMODEA, char>("PageSetupDlgA", record);
}

BOOL PageSetupDlgW(LPPAGESETUPDLGW record) {
  // Checked first, so a stubbed call neither lists a dialog nor uses up an answer.
  if (sim::sys::WideStub("PageSetupDlgW")) return FALSE;
  return PageSetup<PAGESETUPDLGW, DEVMODEW, WCHAR>("PageSetupDlgW", record);
}

DWORD CommDlgExtendedError(void) {
  sim::Enter("CommDlgExtendedError");
  // Reading the error does not clear it.
  return S().last_error;
}

namespace sim {
namespace pagesetup {

DEVMODEA Shown::DevMode() const {
  if (wide) return sim::spool::ToAnsi(DevModeW());
  DEVMODEA dm{};
  // A shorter block leaves the remaining fields zero, a longer one is cut at the public part.
  std::memcpy(&dm, devmode.data(), devmode.size() < sizeof dm ? devmode.size() : sizeof dm);
  return dm;
}

// Reads the bytes as a DEVMODEW whatever `wide` says, so it suits only a dialog of the W form.
DEVMODEW Shown::DevModeW() const {
  DEVMODEW dm{};
  std::memcpy(&dm, devmode.data(), devmode.size() < sizeof dm ? devmode.size() : sizeof dm);
  return dm;
}

void SetDialogError(DWORD error) { S().last_error = error; }
void QueueAnswer(const Answer& answer) { S().answers.push_back(answer); }
// The list itself, not a copy: another dialog or a reset may invalidate references to its
// elements.
const std::vector<Shown>& Dialogs() { return S().shown; }

}  // namespace pagesetup
}  // namespace sim
