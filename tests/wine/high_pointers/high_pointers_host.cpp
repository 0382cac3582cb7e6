// The x64 libraries handed texts and buffers that live above 4 GB, in a
// process whose every later allocation lives there too (high_memory.h): a
// pointer cut to 32 bits anywhere fails here instead of working by luck.
// Each text ends at the end of its block and each query buffer is exactly the
// documented size with nothing after it, so a read or write past either faults.
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>

#include "include/drubel.h"
#include "include/korvel.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

#ifndef _WIN64
#error "high_pointers_host is a 64-bit host"
#endif

namespace {

typedef int(WINAPI* UnitQueryFn)(int, LPSTR);
typedef int(WINAPI* TextQueryFn)(LPSTR);
typedef int(WINAPI* PrintFn)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
typedef HINSTANCE(__cdecl* VediFileFn)(LPCSTR);
typedef int(WINAPI* PageSetupFn)(LPCSTR, LPCSTR, int, LPCSTR);

const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";

std::string Hex(const void* p) {
  char text[32];
  wsprintfA(text, "0x%p", p);
  return text;
}

HMODULE Korvel() {
  static HMODULE module = wtest::LoadBesideExe("Korvel.dll");
  return module;
}

std::string ReadValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char buf[1024] = {0};
  DWORD size = sizeof(buf) - 1;
  const LONG r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? std::string(buf) : std::string("(missing)");
}

void Queries();
void Print();
void Open();
void PageSetup();

// The browser's version as its setup leaves it (the library checks it before
// a request or a dialog), put back as it was afterwards.
class BrowserVersion {
 public:
  BrowserVersion() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVersionPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return;
    char old[64] = {0};
    DWORD size = sizeof old - 1;
    had_ = RegQueryValueExA(key, "IE", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
    old_ = old;
    RegSetValueExA(key, "IE", 0, REG_SZ, reinterpret_cast<const BYTE*>("6.0000"), 7);
    RegCloseKey(key);
  }
  ~BrowserVersion() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    if (had_)
      RegSetValueExA(key, "IE", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                     static_cast<DWORD>(old_.size() + 1));
    else
      RegDeleteValueA(key, "IE");
    RegCloseKey(key);
  }

 private:
  static constexpr const char* kVersionPath = "Software\\Microsoft\\Internet Explorer\\Version Vector";
  bool had_ = false;
  std::string old_;
};

// Where a new thread's stack is (its address only: the stack goes with the thread).
DWORD WINAPI StackProbe(LPVOID out) {
  int local = 0;
  *static_cast<ULONG_PTR*>(out) = reinterpret_cast<ULONG_PTR>(&local);
  return 0;
}

TEST(what_the_process_obtains_after_its_start_lives_above_4_gb) {
  const wtest::LowMemoryClosed& low = wtest::LowMemory();
  wtest::Note("reserved below 4 GB: " + std::to_string(low.regions) + " regions, " +
              std::to_string(low.bytes >> 20) + " MB; heaps filled: " + std::to_string(low.heaps) + " (" +
              std::to_string(low.heap_blocks) + " blocks)");
  CHECK(low.regions > 0);
  void* block = std::malloc(64);
  char* object = new char[200];
  void* heap_block = HeapAlloc(GetProcessHeap(), 0, 32);
  CHECK(wtest::AboveFourGb(block));
  CHECK(wtest::AboveFourGb(object));
  CHECK(wtest::AboveFourGb(heap_block));
  wtest::Note("malloc " + Hex(block) + ", new " + Hex(object) + ", process heap " + Hex(heap_block));
  std::free(block);
  delete[] object;
  HeapFree(GetProcessHeap(), 0, heap_block);
  ULONG_PTR stack = 0;
  HANDLE thread = CreateThread(nullptr, 0, StackProbe, &stack, 0, nullptr);
  REQUIRE(thread != nullptr);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  CHECK(stack >= wtest::kFourGb);
  wtest::Note("a new thread's stack " + Hex(reinterpret_cast<void*>(stack)));
  // The libraries themselves, relocatable anywhere (high-entropy ASLR).
  HMODULE drubel = wtest::LoadBesideExe("Drubel.dll");
  REQUIRE(Korvel() != nullptr);
  REQUIRE(drubel != nullptr);
  CHECK(wtest::AboveFourGb(Korvel()));
  CHECK(wtest::AboveFourGb(drubel));
  wtest::Note("Korvel.dll at " + Hex(Korvel()) + ", Drubel.dll at " + Hex(drubel));
  FreeLibrary(drubel);
}

// Each query into a buffer above 4 GB of exactly the documented size gives
// what the same query gives into a buffer of its caller's stack (above 4 GB
// too: these bodies run on a thread of wtest::OnHighStack).
TEST(queries_fill_buffers_above_4_gb_as_they_fill_any) { REQUIRE(wtest::OnHighStack(Queries)); }

void Queries() {
  struct Case {
    const char* name;
    int unit;  // 0: the export takes no unit
    size_t size;
  };
  const Case cases[] = {
      {"KorvelGetMargins", KORVEL_UNIT_PIXELS, KORVEL_MARGINS_BUFFER_ANY},
      {"KorvelGetMargins", KORVEL_UNIT_HUNDREDTHS_INCH, KORVEL_MARGINS_BUFFER_ANY},
      {"KorvelGetMargins", KORVEL_UNIT_TENTHS_MM, KORVEL_MARGINS_BUFFER_ANY},
      {"KorvelGetPaperSize", KORVEL_UNIT_HUNDREDTHS_INCH, KORVEL_PAPER_SIZE_BUFFER_ANY},
      {"KorvelGetPaperSize", KORVEL_UNIT_TENTHS_MM, KORVEL_PAPER_SIZE_BUFFER_ANY},
      {"KorvelGetPaperName", 0, KORVEL_PAPER_NAME_BUFFER},
      {"KorvelGetPrinterName", 0, KORVEL_PRINTER_NAME_BUFFER},
  };
  char local = 0;
  REQUIRE(wtest::AboveFourGb(&local));
  REQUIRE(Korvel() != nullptr);
  for (const Case& c : cases) {
    wtest::HighBlock high(c.size);
    REQUIRE(high.data() != nullptr);
    REQUIRE(wtest::AboveFourGb(high.data()));
    char low[1024] = {0};
    int high_result, low_result;
    if (c.unit) {
      UnitQueryFn query = wtest::GetExport<UnitQueryFn>(Korvel(), c.name);
      REQUIRE(query != nullptr);
      high_result = query(c.unit, high.data());
      low_result = query(c.unit, low);
    } else {
      TextQueryFn query = wtest::GetExport<TextQueryFn>(Korvel(), c.name);
      REQUIRE(query != nullptr);
      high_result = query(high.data());
      low_result = query(low);
    }
    wtest::Note(std::string(c.name) + " unit " + std::to_string(c.unit) + ": " + std::to_string(high_result) +
                " \"" + (high_result ? high.data() : "") + "\"");
    CHECK_EQ(1, high_result);
    CHECK_EQ(low_result, high_result);
    CHECK_STR(low, high.data());
  }
  // The printer's name is the environment's default printer's.
  wtest::HighBlock name(KORVEL_PRINTER_NAME_BUFFER);
  REQUIRE(name.data() != nullptr);
  CHECK_EQ(1, wtest::GetExport<TextQueryFn>(Korvel(), "KorvelGetPrinterName")(name.data()));
  CHECK_STR(wtest::PrinterA(), name.data());
}

// A whole request with every text above 4 GB and the library's own objects
// (its dialog on the caller's stack, the control's site and the blocks on
// the heap, the job watch's timer) there too:
// the page comes out of printer B, and the user's page setup is back.
TEST(print_with_every_text_above_4_gb_prints_on_b_and_restores) { REQUIRE(wtest::OnHighStack(Print)); }

void Print() {
  BrowserVersion version;
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  REQUIRE(standin != nullptr);
  REQUIRE(wtest::AboveFourGb(standin));
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  REQUIRE(reg != nullptr);
  REQUIRE(SUCCEEDED(reg()));
  PrintFn print = wtest::GetExport<PrintFn>(Korvel(), "KorvelExecWBPrint");
  REQUIRE(print != nullptr);
  SetEnvironmentVariableA("STANDIN_INSTANT", nullptr);
  const char* names[] = {"header", "footer", "margin_left", "margin_right", "margin_top", "margin_bottom"};
  std::string before[6];
  for (int i = 0; i < 6; ++i) before[i] = ReadValue(names[i]);

  char temp[MAX_PATH] = {0};
  GetTempPathA(sizeof temp, temp);
  const std::string page = std::string(temp) + "high_pointers_page.html";
  REQUIRE(wtest::WriteFileText(page, "<html><head><title>High Pointers</title></head>"
                                     "<body><p>Printed from above 4 GB.</p></body></html>"));
  wtest::HighText url(page.c_str()), margins("80|80|60|60"), header("High header &p&bRight"),
      footer("High footer"), paper("A4"), printer(wtest::PrinterB().c_str());
  REQUIRE(wtest::AboveFourGb(url.c_str()));
  REQUIRE(wtest::AboveFourGb(printer.c_str()));
  const std::set<std::string> pdfs = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
  const int result = print(url.c_str(), 0, margins.c_str(), header.c_str(), footer.c_str(), paper.c_str(), 2, 1,
                           printer.c_str());
  CHECK_EQ(1, result);
  const std::string pdf = wtest::WaitForNewPdf(wtest::PdfFolderB(), pdfs, 60000);
  CHECK(!pdf.empty());
  if (!pdf.empty()) wtest::Note("printed " + pdf);
  for (int i = 0; i < 6; ++i) CHECK_EQ(before[i], ReadValue(names[i]));
  DeleteFileA(page.c_str());
}

// VediFile's pointer-sized result and a path above 4 GB.
TEST(vedi_file_with_a_path_above_4_gb) { REQUIRE(wtest::OnHighStack(Open)); }

void Open() {
  HMODULE drubel = wtest::LoadBesideExe("Drubel.dll");
  REQUIRE(drubel != nullptr);
  VediFileFn open = wtest::GetExport<VediFileFn>(drubel, "VediFile");
  REQUIRE(open != nullptr);
  wtest::HighText missing("C:\\windows\\high-pointers-no-such-file.txt");
  CHECK_EQ(static_cast<INT_PTR>(2), reinterpret_cast<INT_PTR>(open(missing.c_str())));

  char temp[MAX_PATH] = {0};
  GetTempPathA(sizeof temp, temp);
  const std::string name = "high_pointers_open.txt";
  const std::string path = std::string(temp) + name;
  REQUIRE(wtest::WriteFileText(path, "Opened from above 4 GB.\r\n"));
  wtest::HighText high_path(path.c_str());
  const std::set<DWORD> before = wtest::ProcessIds();
  const INT_PTR r = reinterpret_cast<INT_PTR>(open(high_path.c_str()));
  CHECK(r > 32);
  DWORD pid = 0;
  HWND window = r > 32 ? wtest::WaitForWindowOfNewProcess(before, name, 30000, &pid) : nullptr;
  CHECK(window != nullptr);
  if (window) CHECK(wtest::EndProcess(pid, 10000));
  DeleteFileA(path.c_str());
  FreeLibrary(drubel);
}

// The page-setup dialog shown from a stack above 4 GB, its texts there too,
// answered with OK: the queries then answer with its settings, into buffers
// above 4 GB. (Last: what it remembers serves this process's later queries.)
TEST(page_setup_from_above_4_gb_remembers_its_settings) { REQUIRE(wtest::OnHighStack(PageSetup)); }

void PageSetup() {
  BrowserVersion version;
  PageSetupFn setup = wtest::GetExport<PageSetupFn>(Korvel(), "KorvelExecWBPageSetup");
  REQUIRE(setup != nullptr);
  wtest::HighText margins("50|50|75|100"), paper("A4"), printer(wtest::PrinterB().c_str());
  REQUIRE(wtest::AboveFourGb(margins.c_str()));
  wtest::PageSetupFields seen;
  int result = 0;
  {
    wtest::Aside answer([&seen] {
      HWND dialog = wtest::WaitForPageSetupDialog(20000);
      if (!dialog) return;
      Sleep(300);  // the dialog fills its fields
      seen = wtest::ReadPageSetupFields(dialog);
      wtest::ClickButton(dialog, IDOK);
    });
    result = setup(margins.c_str(), paper.c_str(), 2, printer.c_str());
    CHECK(answer.Join(20000));
  }
  CHECK(seen.found);
  CHECK(seen.landscape);
  CHECK_EQ(1, result);
  wtest::HighBlock buffer(KORVEL_MARGINS_BUFFER_ANY);
  CHECK_EQ(1, wtest::GetExport<UnitQueryFn>(Korvel(), "KorvelGetMargins")(KORVEL_UNIT_HUNDREDTHS_INCH,
                                                                          buffer.data()));
  CHECK_STR("000050|000050|000075|000100", buffer.data());
  wtest::HighBlock name(KORVEL_PRINTER_NAME_BUFFER);
  CHECK_EQ(1, wtest::GetExport<TextQueryFn>(Korvel(), "KorvelGetPrinterName")(name.data()));
  CHECK_STR(wtest::PrinterB(), name.data());
  CHECK_EQ(2, wtest::GetExport<int(WINAPI*)()>(Korvel(), "KorvelGetOrientation")());
}

}  // namespace

WTEST_MAIN()
