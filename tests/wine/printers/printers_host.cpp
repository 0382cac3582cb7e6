// Host program for the printers layer of the real Korvel.dll under Wine, with
// the stand-in browser control: a request's paper and orientation set in the
// user's own defaults (level 9) alone, shown by the spooler calls the library
// makes (its answers of GetProcAddress for the Unicode functions, and its
// imports of the ANSI ones, pointed at counting stand-ins); a default printer
// named outside the code page given back whole; printers named in and outside
// the code page printed on through the Unicode and the ANSI entries. The PDFs
// it names in its manifest are read back by check_printers_pdfs.py.
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/import_patch.h"
#include "tests/wine/harness/wtest.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using PrintWFn = int(WINAPI*)(LPCWSTR, int, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, int, int, LPCWSTR);
using NameWFn = int(WINAPI*)(LPWSTR);

const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kJournalKey[] = "Software\\Ostrova Quenby\\Korvel\\Journal v3";

HMODULE g_korvel = nullptr;
PrintFn g_print = nullptr;
PrintWFn g_print_w = nullptr;
NameWFn g_printer_name_w = nullptr;

// ---- the spooler calls the library makes ----

using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
using SetPrinterWFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD);
using SetPrinterAFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD);
using GetPrinterWFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);

std::unique_ptr<wtest::ImportPatch> g_proc_patch, g_set_a_patch, g_get_a_patch;
SetPrinterWFn g_real_set_w = nullptr;
GetPrinterWFn g_real_get_w = nullptr;
// "SetPrinterW 9", "GetPrinterA 2", ... in the order made.
std::vector<std::string> g_calls;

void Note(const char* function, DWORD level) { g_calls.push_back(std::string(function) + " " + std::to_string(level)); }

BOOL WINAPI CountedSetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  Note("SetPrinterW", level);
  return g_real_set_w(printer, level, info, command);
}
BOOL WINAPI CountedGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  Note("GetPrinterW", level);
  return g_real_get_w(printer, level, buffer, size, needed);
}
BOOL WINAPI CountedSetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  Note("SetPrinterA", level);
  return reinterpret_cast<SetPrinterAFn>(g_set_a_patch->original())(printer, level, info, command);
}
BOOL WINAPI CountedGetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  Note("GetPrinterA", level);
  return reinterpret_cast<GetPrinterWFn>(g_get_a_patch->original())(printer, level, buffer, size, needed);
}

// The library finds its Unicode functions by name: it is given the counting
// ones in their place.
FARPROC WINAPI AnsweringGetProcAddress(HMODULE module, LPCSTR name) {
  auto real = reinterpret_cast<GetProcAddressFn>(g_proc_patch->original());
  FARPROC found = real(module, name);
  if (!found || reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF) return found;
  if (std::strcmp(name, "SetPrinterW") == 0) {
    g_real_set_w = reinterpret_cast<SetPrinterWFn>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CountedSetPrinterW));
  }
  if (std::strcmp(name, "GetPrinterW") == 0) {
    g_real_get_w = reinterpret_cast<GetPrinterWFn>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CountedGetPrinterW));
  }
  return found;
}

std::vector<std::string> CallsOf(const std::string& function) {
  std::vector<std::string> levels;
  for (const std::string& c : g_calls)
    if (c.compare(0, function.size() + 1, function + " ") == 0) levels.push_back(c.substr(function.size() + 1));
  return levels;
}

// ---- the machine ----

std::string TempFolder() {
  char buf[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, buf);
  std::string folder = std::string(buf) + "korvel_printers";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// A local page with a title and a paragraph; gives its path.
std::string MakePage(const std::string& name, const std::string& title) {
  const std::string path = TempFolder() + "\\" + name + ".html";
  wtest::WriteFileText(path, "<html><head><title>" + title + "</title></head><body><p>Body of " + title +
                                 " for the printers test.</p></body></html>");
  return path;
}

// One line "<case> <folder> <file>" per PDF, for check_printers_pdfs.py.
void Manifest(const std::string& test, const char* folder, const std::string& pdf_path) {
  const std::string manifest = wtest::Env("PRINT_MANIFEST");
  if (manifest.empty()) return;
  const std::string line = test + " " + folder + " " + pdf_path.substr(pdf_path.find_last_of('\\') + 1) + "\n";
  HANDLE h = CreateFileA(manifest.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
  CloseHandle(h);
}

// The folder's next PDF, named in the manifest; false when none came.
bool CollectPdf(const std::string& test, const char* folder_key, const std::string& folder,
                const std::set<std::string>& before) {
  const std::string pdf = wtest::WaitForNewPdf(folder, before, 60000);
  if (pdf.empty()) return false;
  Manifest(test, folder_key, pdf);
  return true;
}

// The run's own printers (run_printers.sh adds them): "Büro_" and
// "Εκτυπωτής_" with the environment's tag, as UTF-8.
std::string Tag() {
  const std::string a = wtest::PrinterA();
  return a.substr(a.rfind('_') + 1);
}
std::string BueroPrinter() { return "B\xC3\xBCro_" + Tag(); }
std::string GreekPrinter() {
  return "\xCE\x95\xCE\xBA\xCF\x84\xCF\x85\xCF\x80\xCF\x89\xCF\x84\xCE\xAE\xCF\x82_" + Tag();
}

WideText Wide(const std::string& utf8) { return Utf16FromUtf8(utf8); }

// The "device" entry as the Unicode profile function gives it.
WideText DeviceEntry() {
  WCHAR buffer[1024] = {0};
  GetProfileStringW(L"windows", L"device", L"", buffer, 1024);
  return buffer;
}

// A printer's default orientation and paper as the user's programs see them.
struct Defaults {
  int orientation = -1, paper = -1;
  bool operator==(const Defaults& o) const { return orientation == o.orientation && paper == o.paper; }
};
Defaults DefaultsOf(const std::string& printer) {
  Defaults d;
  HANDLE h = nullptr;
  WideText name = Wide(printer);
  if (!OpenPrinterW(&name[0], &h, nullptr)) return d;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (needed && GetPrinterW(h, 2, buf.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    if (info->pDevMode) {
      d.orientation = info->pDevMode->dmOrientation;
      d.paper = info->pDevMode->dmPaperSize;
    }
  }
  ClosePrinter(h);
  return d;
}

bool JournalLeft() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kJournalKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A known starting point: the browser's version, the user's header, printer
// A the default.
void Arrange() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", 0, nullptr, 0,
                      KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, "IE", 0, REG_SZ, reinterpret_cast<const BYTE*>("6.0000"), 7);
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, "header", 0, REG_SZ, reinterpret_cast<const BYTE*>("user header"), 12);
    RegCloseKey(key);
  }
  SetDefaultPrinterA(wtest::PrinterA().c_str());
  SetEnvironmentVariableA("STANDIN_LOG", (TempFolder() + "\\standin.log").c_str());
  g_calls.clear();
}

bool Setup() {
  // A message box of the library's would wait for a user for ever: report it and answer it.
  CreateThread(nullptr, 0, wtest::AnswerLibraryBoxes, nullptr, 0, nullptr);
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  if (!standin) return false;
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) return false;
  g_korvel = wtest::LoadBesideExe("Korvel.dll");
  // Before the first export: the library finds its functions then.
  g_proc_patch.reset(new wtest::ImportPatch(g_korvel, "kernel32.dll", "GetProcAddress",
                                            reinterpret_cast<const void*>(&AnsweringGetProcAddress)));
  g_set_a_patch.reset(new wtest::ImportPatch(g_korvel, "winspool.drv", "SetPrinterA",
                                             reinterpret_cast<const void*>(&CountedSetPrinterA)));
  g_get_a_patch.reset(new wtest::ImportPatch(g_korvel, "winspool.drv", "GetPrinterA",
                                             reinterpret_cast<const void*>(&CountedGetPrinterA)));
  if (!g_proc_patch->ok() || !g_set_a_patch->ok() || !g_get_a_patch->ok()) return false;
  g_print = wtest::GetExport<PrintFn>(g_korvel, "KorvelExecWBPrint");
  g_print_w = wtest::GetExport<PrintWFn>(g_korvel, "KorvelExecWBPrintW");
  g_printer_name_w = wtest::GetExport<NameWFn>(g_korvel, "KorvelGetPrinterNameW");
  return g_print && g_print_w && g_printer_name_w;
}

// ---- the checks ----

// A request with paper and orientation on B: the page has them; the library
// reads the user's own defaults at level 9 and sets them there alone, never
// the printer's (level 2 or 8) and never through the ANSI functions; the
// printer's defaults are as they were afterwards.
TEST(paper_and_orientation_are_set_in_the_users_own_defaults_alone) {
  Arrange();
  const Defaults before = DefaultsOf(wtest::PrinterB());
  REQUIRE(before.paper > 0);
  const std::string page = MakePage("own_defaults", "Own Defaults");
  const std::set<std::string> pdfs = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
  CHECK_EQ(1, g_print(page.c_str(), 0, "50|50|50|50", "Own header", "Own footer", "A5", 2, 1,
                      wtest::PrinterB().c_str()));
  CHECK(CollectPdf("users_own_a5_landscape", "B", wtest::PdfFolderB(), pdfs));
  const std::vector<std::string> sets = CallsOf("SetPrinterW");
  // The request's values, and the user's put back.
  CHECK_EQ(static_cast<size_t>(2), sets.size());
  for (const std::string& level : sets) CHECK_STR("9", level);
  CHECK(CallsOf("SetPrinterA").empty());
  CHECK(CallsOf("GetPrinterA").empty());
  // The user's own read before anything is set.
  for (const std::string& c : g_calls) std::printf("  spooler call: %s\n", c.c_str());
  REQUIRE(!g_calls.empty());
  bool read_own = false;
  for (const std::string& c : g_calls) {
    if (c.rfind("SetPrinter", 0) == 0) break;
    read_own = read_own || c == "GetPrinterW 9";
  }
  CHECK(read_own);
  CHECK(DefaultsOf(wtest::PrinterB()) == before);
  CHECK(!JournalLeft());
}

// The default printer named outside the code page, a request on A: the
// entry names A while the page prints, and is the user's, whole, afterwards.
TEST(a_default_printer_named_outside_the_code_page_comes_back_whole) {
  Arrange();
  const WideText greek = Wide(GreekPrinter());
  REQUIRE(SetDefaultPrinterW(greek.c_str()));
  const WideText before = DeviceEntry();
  REQUIRE(before.compare(0, greek.size() + 1, greek + L",") == 0);
  const std::string page = MakePage("greek_default", "Greek Default");
  const std::set<std::string> pdfs = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  CHECK_EQ(1, g_print(page.c_str(), 0, "", "Greek default header", "", "Letter", 1, 1, wtest::PrinterA().c_str()));
  CHECK(CollectPdf("default_named_in_greek", "A", wtest::PdfFolderA(), pdfs));
  CHECK(DeviceEntry() == before);
  WCHAR name[512] = {0};
  CHECK_EQ(1, g_printer_name_w(name));
  CHECK(WideText(name) == greek);
  WCHAR spooler_default[512] = {0};
  DWORD size = 512;
  CHECK(GetDefaultPrinterW(spooler_default, &size));
  CHECK(WideText(spooler_default) == greek);
  CHECK(!JournalLeft());
}

// "Büro_<tag>", a name the code page holds: printed on through the Unicode
// entry (the name in UTF-16) and through the ANSI one (in the code page).
TEST(a_printer_named_with_a_letter_of_the_code_page_prints_through_both_entries) {
  Arrange();
  const std::string folder = wtest::Env("PRINTERS_PDF_WINDIR_BUERO");
  REQUIRE(!folder.empty());
  const WideText buero = Wide(BueroPrinter());
  const Defaults before = DefaultsOf(BueroPrinter());
  const std::string unicode_page = MakePage("buero_unicode", "Buero Unicode");
  std::set<std::string> pdfs = wtest::FilesIn(folder, "*.pdf");
  CHECK_EQ(1, g_print_w(Wide(unicode_page).c_str(), 0, L"", L"B\u00FCro header", L"", L"A4", 1, 1, buero.c_str()));
  CHECK(CollectPdf("buero_unicode_entry", "BUERO", folder, pdfs));

  const std::string ansi_page = MakePage("buero_ansi", "Buero Ansi");
  // The name in Windows-1252, the environment's ANSI code page.
  const std::string ansi_name = "B\xFCro_" + Tag();
  pdfs = wtest::FilesIn(folder, "*.pdf");
  CHECK_EQ(1, g_print(ansi_page.c_str(), 0, "", "Buero header", "", "A4", 2, 1, ansi_name.c_str()));
  CHECK(CollectPdf("buero_ansi_entry", "BUERO", folder, pdfs));
  CHECK(DefaultsOf(BueroPrinter()) == before);
  CHECK(DeviceEntry().compare(0, wtest::PrinterA().size() + 1, Wide(wtest::PrinterA() + ",")) == 0);
  CHECK(!JournalLeft());
}

// "Εκτυπωτής_<tag>", a name the code page lacks: printed on through the
// Unicode entry with the request's paper, its defaults as they were after.
TEST(a_printer_named_outside_the_code_page_prints_through_the_unicode_entry) {
  Arrange();
  const std::string folder = wtest::Env("PRINTERS_PDF_WINDIR_GREEK");
  REQUIRE(!folder.empty());
  const WideText greek = Wide(GreekPrinter());
  const Defaults before = DefaultsOf(GreekPrinter());
  REQUIRE(before.paper > 0);
  const std::string page = MakePage("greek_printer", "Greek Printer");
  const std::set<std::string> pdfs = wtest::FilesIn(folder, "*.pdf");
  CHECK_EQ(1, g_print_w(Wide(page).c_str(), 0, L"", L"\u0395\u03BA\u03C4\u03CD\u03C0\u03C9\u03C3\u03B7", L"",
                        L"A5", 1, 1, greek.c_str()));
  CHECK(CollectPdf("greek_printer_a5", "GREEK", folder, pdfs));
  CHECK(DefaultsOf(GreekPrinter()) == before);
  CHECK(DeviceEntry().compare(0, wtest::PrinterA().size() + 1, Wide(wtest::PrinterA() + ",")) == 0);
  CHECK(!JournalLeft());
}

}  // namespace

int main(int argc, char** argv) {
  if (!Setup()) {
    std::printf("FAIL setup: the stand-in or Korvel.dll could not be loaded, or its imports patched\n");
    return 1;
  }
  return wtest::RunAll(argc, argv);
}
