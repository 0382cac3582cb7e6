// The contract's machine in the simulation, arranged through its test
// controls to be the Wine environment's: the same kind of printers (a
// PostScript driver named after its printer, a CUPS port, A4 at 300 dpi with
// no unprintable margin), a true-colour screen of 1280 x 1024, the profile's
// printer entries as Wine writes them.
#include <string>

#include "platform/sim/control/all.h"
#include "tests/contract/rig.h"

namespace rig {

// Builds the machine by resetting the simulation and then setting user, screen, printers and
// profile through its controls, so Begin starts from nothing and End only has to reset. Answers to
// message boxes and page setup are queued, so a case arranges them before it opens the dialog.
// What a case makes lives in the simulation; the one thing kept here between calls is the counter
// that numbers new files.
const char kScratchKey[] = "Software\\SuiteContract";
const char kScratchSection[] = "SuiteContract";

namespace {

const char kPrinterA[] = "SuitePDF_A_contract";
const char kPrinterB[] = "SuitePDF_B_contract";

// Enters the printer under one name with the spooler, the profile and the common dialogs. The port
// text has to be the same in the first two.
void AddRigPrinter(const std::string& name) {
  sim::spool::PrinterSpec printer;
  printer.name = name;
  printer.driver = name;
  printer.port = "CUPS:" + name;
  printer.attributes = 0;
  printer.orientation = DMORIENT_PORTRAIT;
  printer.paper_size = DMPAPER_A4;
  printer.lenient = true;
  sim::spool::AddPrinter(printer);
  sim::profile::Set("devices", name, "wineps.drv,CUPS:" + name);
  sim::gdi::PrinterMetrics a4;
  a4.horzres = a4.physical_width = 2479;
  // 297 mm / 25.4 * 300 dpi gives 3508 dots; printable and physical size are equal because there
  // is no margin.
  a4.vertres = a4.physical_height = 3508;
  a4.logpixelsx = a4.logpixelsy = 300;
  a4.offset_x = a4.offset_y = 0;
  sim::comdlg::AddPrinter(name, a4);
}

}  // namespace

bool OnWine() { return false; }

void Begin() {
  sim::Reset();
  // The Wine environment's process may administer its printers (Wine checks
  // no printer rights), so the simulation's machine is an administrator's
  // whatever role a suite runs in.
  sim::SetRights(sim::Rights::Administrator);
  sim::sys::SetUserName("root");
  sim::gdi::SetScreen(1280, 1024, 32);
  AddRigPrinter(kPrinterA);
  AddRigPrinter(kPrinterB);
  sim::profile::Set("windows", "device", std::string(kPrinterA) + ",wineps.drv,CUPS:" + kPrinterA);
  sim::comdlg::SetDefaultPrinter(kPrinterA);
}

// What a case held goes with the machine, as at the end of a process.
void End() { sim::Reset(); }

void GrantOnly(HKEY root, const std::string& path, REGSAM granted) {
  // The control takes the rights to refuse, so the mask is inverted: granting 0x1 refuses
  // 0xFFFFFFFE.
  sim::reg::DenyAccess(root, path, ~granted);
}

std::string PrinterA() { return kPrinterA; }
std::string PrinterB() { return kPrinterB; }

void PaintBitmap(HBITMAP bitmap, int width, int height, const COLORREF* pixels) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) sim::gdi::SetBitmapPixel(bitmap, x, y, pixels[y * width + x]);
}

// Does not wait: it counts the ended documents of this printer and caps the number at `count`, so
// 3 ended with a count of 2 gives 2.
int AwaitPrinted(const std::string& printer, int count) {
  int came = 0;
  for (const sim::gdi::Document& doc : sim::gdi::Documents()) came += doc.printer == printer && doc.ended;
  return came < count ? came : count;
}

HWND NewTopLevelWindow() {
  HWND w = sim::user::CreateTopLevel(RECT{100, 100, 400, 300}, RECT{104, 126, 396, 296});
  sim::user::SetForeground(w);
  sim::user::SetActive(w);
  return w;
}

void WhileMessageBoxUp(const std::string& caption, std::function<void(HWND box)> look) {
  // The lambda keeps copies, since it runs after this function has returned. A box with another
  // caption leaves `look` uncalled.
  sim::user::QueueMessageBoxAction([caption, look](HWND box, const std::string& shown) {
    if (shown == caption) look(box);
  });
}

void AnswerPageSetup(HWND owner, bool ok, std::function<void(HWND dialog, const std::string& caption)> look) {
  (void)owner;
  sim::pagesetup::Answer answer;
  answer.kind = ok ? sim::pagesetup::Answer::Ok : sim::pagesetup::Answer::Cancel;
  answer.keeps_margins = true;
  answer.look = std::move(look);
  sim::pagesetup::QueueAnswer(answer);
}

std::string DialogItemText(HWND dialog, int id) { return sim::dialog::ItemText(dialog, id); }

HINSTANCE DialogModule() { return sim::sys::NewModule("C:\\contract\\platform_contract.exe"); }

std::string NewFile(const std::string& extension) {
  // Not reset by Begin, so names stay unique over the whole run.
  static int serial = 0;
  const std::string path = "C:\\temp\\contract_" + std::to_string(++serial) + extension;
  sim::shell::AddFile(path);
  return path;
}

std::string MissingFile(const std::string& extension) { return "C:\\temp\\contract_missing" + extension; }

void AssociateOpener(const std::string& extension) { sim::shell::Associate(extension); }

void OnNewThread(const std::function<void()>& fn) { sim::proc::RunOnNewThread(fn); }

void Together(const std::vector<std::function<void()>>& bodies) { sim::proc::RunTogether(bodies); }

HWND NewWindowOfAnotherThread() { return sim::broadcast::AddReceiver(); }

void FreezeItsThread(HWND window) { sim::broadcast::Freeze(window); }

HWND NewWindowWithProcedure(Procedure procedure) {
  HWND w = sim::user::CreateTopLevel(RECT{100, 100, 400, 300}, RECT{104, 126, 396, 296});
  // An unhandled message yields 0, whatever the procedure returned.
  sim::msg::SetWindowProcedure(w, [w, procedure](UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    bool handled = false;
    const LRESULT r = procedure(w, message, wparam, lparam, &handled);
    return handled ? r : 0;
  });
  return w;
}

}  // namespace rig
