// A print request with a program on the desktop that has stopped answering
// messages, through the real Korvel.dll and the stand-in browser control: a
// request that switches the default printer and the printer's paper
// announces each change to every top-level window, and a window that the
// system counts hung must not hold the request up. The frozen program is a
// copy of frozen_programs.exe beside this one.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/frozen/frozen_programs.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"
#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

using reliability::kPageSetupKey;
using reliability::UserState;
using reliability::WriteValue;
// A bound the request must meet with a hung program on the desktop. Without
// skipping hung windows each of its four announcements waits 1000 ms for
// each of the program's two top-level windows (its own and, under Wine, its
// input-method window): 8 s.
const DWORD kRequestBoundMs = 3000;

PrintFn g_print = nullptr;

std::string TempFolder() {
  char buf[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, buf);
  std::string folder = std::string(buf) + "korvel_frozen";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The user's page setup, printer A the default, the stand-in printing pages.
void Arrange() {
  WriteValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", "IE",
             "6.0000");
  WriteValue(HKEY_CURRENT_USER, kPageSetupKey, "header", "user header &p");
  WriteValue(HKEY_CURRENT_USER, kPageSetupKey, "footer", "user footer");
  for (const char* m : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    WriteValue(HKEY_CURRENT_USER, kPageSetupKey, m, "0.500000");
  SetDefaultPrinterA(wtest::PrinterA().c_str());
  SetEnvironmentVariableA("STANDIN_LOG", (TempFolder() + "\\standin.log").c_str());
  SetEnvironmentVariableA("STANDIN_REFUSE", nullptr);
  SetEnvironmentVariableA("STANDIN_INSTANT", nullptr);
}

std::string MakePage() {
  const std::string path = TempFolder() + "\\frozen.html";
  wtest::WriteFileText(path, "<html><head><title>Frozen Desktop</title></head><body><p>Printed with a "
                             "frozen program on the desktop.</p></body></html>");
  return path;
}

// Whether a window takes no message: a plain send to it runs out of time.
bool TakesNoMessage(HWND w) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 300, &result) == 0;
}

// Whether the system counts a window hung: a send that skips hung windows
// gives up at once rather than after its time.
bool CountedHung(HWND w) {
  DWORD_PTR result = 0;
  const DWORD start = GetTickCount();
  const LRESULT sent = SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 2000, &result);
  return sent == 0 && GetTickCount() - start < 1000;
}

bool Setup() {
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  if (!standin) return false;
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) return false;
  g_print = wtest::GetExport<PrintFn>(wtest::LoadBesideExe("Korvel.dll"), "KorvelExecWBPrint");
  return g_print != nullptr;
}

TEST(a_program_frozen_for_more_than_5_s_does_not_hold_up_a_request_that_switches_printer_and_paper) {
  REQUIRE(!wtest::PrinterB().empty());
  Arrange();
  const UserState before = UserState::Read();
  REQUIRE(before.default_entry.rfind(wtest::PrinterA() + ",", 0) == 0);
  REQUIRE(before.b.ok);
  // The request makes A4 landscape printer B's defaults: it must change them.
  REQUIRE(before.b.orientation != DMORIENT_LANDSCAPE || before.b.paper != DMPAPER_A4);
  const std::string page = MakePage();

  frozen::FrozenPrograms programs;
  REQUIRE(programs.Start(1, wtest::ExeFolder() + "frozen_programs.exe"));
  programs.WaitFrozenFor(frozen::kSurelyHungAfterMs);
  HWND frozen_window = FindWindowA("FrozenProgram", nullptr);
  REQUIRE(frozen_window != nullptr);
  CHECK(TakesNoMessage(frozen_window));
  CHECK(CountedHung(frozen_window));

  const std::set<std::string> pdfs_before = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
  const DWORD start = GetTickCount();
  const int result = g_print(page.c_str(), 0, "75|75|75|75", "Frozen header", "Frozen footer", "A4", 2, 1,
                             wtest::PrinterB().c_str());
  const DWORD elapsed = GetTickCount() - start;
  char note[128];
  std::snprintf(note, sizeof note, "request with a hung program on the desktop: %lu ms",
                static_cast<unsigned long>(elapsed));
  wtest::Note(note);
  CHECK_EQ(1, result);
  CHECK(elapsed < kRequestBoundMs);
  CHECK(programs.FrozenForMs() > frozen::kHungAfterMs);  // still hung when the request ended
  CHECK(!wtest::WaitForNewPdf(wtest::PdfFolderB(), pdfs_before, 30000).empty());
  programs.EndAll();

  const UserState after = UserState::Read();
  for (size_t i = 0; i < before.page_setup.size(); ++i) CHECK_EQ(before.page_setup[i], after.page_setup[i]);
  CHECK_EQ(before.default_entry, after.default_entry);
  CHECK(!after.journal);
  CHECK(before.a == after.a);
  CHECK(before.b == after.b);
}

}  // namespace

int main(int argc, char** argv) {
  if (!Setup()) {
    std::printf("the stand-in or Korvel.dll could not be loaded\n");
    return 1;
  }
  return wtest::RunAll(argc, argv);
}
