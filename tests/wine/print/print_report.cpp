// Prints an HTML page through Korvel.dll's KorvelExecWBPrint, as a host
// application does, and names the PDFs that the job produced.
//
//   print_report.exe <page> <printer> <pdf folder>
//
// Margins 0.75 inch all round, a header and a footer, A4 landscape, two
// copies, without the print dialog. Exit code 0 when the export gave 1 and
// both PDFs arrived.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/wine/harness/host_util.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

// The browser's setup records its version; the stand-in control plays the
// browser in this environment, so it is registered and its version recorded.
bool InstallBrowser() {
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", 0,
                      nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const char version[] = "6.0000";
  RegSetValueExA(key, "IE", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version);
  RegCloseKey(key);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::printf("usage: print_report <page> <printer> <pdf folder>\n");
    return 2;
  }
  const std::string page = argv[1], printer = argv[2], folder = argv[3];
  if (!InstallBrowser()) {
    std::printf("the browser control could not be registered\n");
    return 1;
  }
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print) {
    std::printf("Korvel.dll or its KorvelExecWBPrint could not be loaded\n");
    return 1;
  }
  std::set<std::string> before = wtest::FilesIn(folder, "*.pdf");
  int result = print(page.c_str(), 0, "75|75|75|75", "&w&bPage &p of &P", "&u&b&d", "A4", 2, 2,
                     printer.c_str());
  std::printf("KorvelExecWBPrint gave %d\n", result);
  int found = 0;
  for (int copy = 0; copy < 2; ++copy) {
    std::string pdf = wtest::WaitForNewPdf(folder, before, 60000);
    if (pdf.empty()) break;
    std::string name = pdf.substr(pdf.find_last_of('\\') + 1);
    before.insert(name);
    std::printf("PDF %s\n", name.c_str());
    ++found;
  }
  std::fflush(stdout);
  return result == 1 && found == 2 ? 0 : 1;
}
