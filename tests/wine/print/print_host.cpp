// Host program for the print and preview exports of the real Korvel.dll,
// with the stand-in browser control registered in the prefix. It prints on
// the environment's PDF printers and names every PDF it saw appear in a
// manifest, which check_pdfs.py then reads back with poppler.
//
// Built twice: print_host.exe lets the library see the NT family, as Wine
// is; print_host98.exe makes the library alone see the 95/98 family (its
// import of GetVersionExA is redirected) while Wine stays on the NT family,
// so that route prints real pages on the real spooler too: the job watch
// reads the real queue on each tick of its timer.
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "print_library/browser/browser_host_dialog.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/import_patch.h"
#include "tests/wine/harness/wtest.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using PreviewFn = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, LPCSTR);

const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kStandInKey[] = "Software\\SuiteTests\\StandIn";
const char* const kPageSetupNames[] = {"header", "footer", "margin_left", "margin_right",
                                       "margin_top", "margin_bottom"};

#ifdef PRINT_HOST_98
const char kFamily[] = "98";
#else
const char kFamily[] = "nt";
#endif

// What the library asks of the system about its family, and how often it
// reads a print queue.
std::unique_ptr<wtest::ImportPatch> g_version_patch, g_jobs_patch;
LONG g_queue_reads = 0;

using EnumJobsFn = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

#ifdef PRINT_HOST_98
// The 95/98 family's answer, Windows 98 second edition.
BOOL WINAPI VersionAs98(LPOSVERSIONINFOA info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 10;
  info->dwBuildNumber = 2222;
  info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  info->szCSDVersion[0] = 0;
  return TRUE;
}
#endif

// The real queue read, counted.
BOOL WINAPI CountedEnumJobs(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
                            LPDWORD needed, LPDWORD returned) {
  InterlockedIncrement(&g_queue_reads);
  auto real = reinterpret_cast<EnumJobsFn>(g_jobs_patch->original());
  return real(printer, first, count, level, buffer, size, needed, returned);
}

HMODULE g_korvel = nullptr;
PrintFn g_print = nullptr;
PreviewFn g_preview = nullptr;
PrintFn g_print_list = nullptr;

std::string TempFolder() {
  char buf[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, buf);
  std::string folder = std::string(buf) + "korvel_print_" + kFamily;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string LogPath() { return TempFolder() + "\\standin.log"; }

void WriteFile(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  CloseHandle(h);
}

// A local page with a title and a paragraph; gives its path.
std::string MakePage(const std::string& name, const std::string& title) {
  std::string path = TempFolder() + "\\" + name + ".html";
  WriteFile(path, "<html><head><title>" + title + "</title></head><body><p>Body of " + title +
                      " for the print test.</p></body></html>");
  return path;
}

// One line "<case> <A|B> <file>" per PDF, for the poppler checks.
void Manifest(const std::string& test, char folder, const std::string& pdf_path) {
  std::string manifest = wtest::Env("PRINT_MANIFEST");
  if (manifest.empty()) return;
  size_t slash = pdf_path.find_last_of('\\');
  std::string line = std::string(kFamily) + "_" + test + " " + folder + " " +
                     pdf_path.substr(slash + 1) + "\n";
  HANDLE h = CreateFileA(manifest.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  ::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
  CloseHandle(h);
}

std::string ReadValue(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char buf[1024] = {0};
  DWORD size = sizeof(buf) - 1;
  DWORD type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? std::string(buf) : std::string("(missing)");
}

void WriteValue(HKEY root, const char* path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::string DefaultPrinter() {
  char buf[512] = {0};
  DWORD size = sizeof buf;
  if (!GetDefaultPrinterA(buf, &size)) return "";
  return buf;
}

// The user's settings that a request replaces for its length.
struct UserState {
  std::vector<std::string> page_setup;
  std::string default_printer;
  wtest::PrinterDefaults a, b;
};

UserState Capture() {
  UserState s;
  for (const char* n : kPageSetupNames) s.page_setup.push_back(ReadValue(HKEY_CURRENT_USER, kPageSetupKey, n));
  s.default_printer = DefaultPrinter();
  s.a = wtest::ReadPrinterDefaults(wtest::PrinterA());
  s.b = wtest::ReadPrinterDefaults(wtest::PrinterB());
  return s;
}

void CheckRestored(const UserState& before) {
  UserState now = Capture();
  for (size_t i = 0; i < before.page_setup.size(); ++i)
    CHECK_EQ(before.page_setup[i], now.page_setup[i]);
  CHECK_EQ(before.default_printer, now.default_printer);
  CHECK(before.a == now.a);
  CHECK(before.b == now.b);
}

// A known starting point: the user's page setup, printer A the default.
void Arrange(const char* refuse = "") {
  // The installed browser's version, as the browser's setup leaves it.
  WriteValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", "IE",
             "6.0000");
  WriteValue(HKEY_CURRENT_USER, kPageSetupKey, "header", "user header &p");
  WriteValue(HKEY_CURRENT_USER, kPageSetupKey, "footer", "user footer");
  for (const char* m : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    WriteValue(HKEY_CURRENT_USER, kPageSetupKey, m, "0.500000");
  SetDefaultPrinterA(wtest::PrinterA().c_str());
  WriteValue(HKEY_CURRENT_USER, kStandInKey, "CommandCount", "0");
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kStandInKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    DWORD zero = 0;
    RegSetValueExA(key, "CommandCount", 0, REG_DWORD, reinterpret_cast<BYTE*>(&zero), sizeof zero);
    RegCloseKey(key);
  }
  SetEnvironmentVariableA("STANDIN_LOG", LogPath().c_str());
  SetEnvironmentVariableA("STANDIN_REFUSE", refuse);
  SetEnvironmentVariableA("STANDIN_INSTANT", nullptr);
  DeleteFileA(LogPath().c_str());
  g_queue_reads = 0;
}

std::vector<std::string> LogLines(const std::string& prefix) {
  std::vector<std::string> lines;
  std::string text = wtest::ReadFileText(LogPath());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Waits for `count` new PDFs in a printer's folder, naming each in the manifest.
int CollectPdfs(const std::string& test, char which, std::set<std::string> before, int count) {
  const std::string folder = which == 'A' ? wtest::PdfFolderA() : wtest::PdfFolderB();
  int found = 0;
  for (int i = 0; i < count; ++i) {
    std::string pdf = wtest::WaitForNewPdf(folder, before, 60000);
    if (pdf.empty()) break;
    before.insert(pdf.substr(pdf.find_last_of('\\') + 1));
    Manifest(test, which, pdf);
    ++found;
  }
  return found;
}

bool Setup() {
  // A message box of the library's would wait for a user for ever: report it and answer it.
  CreateThread(nullptr, 0, wtest::AnswerLibraryBoxes, nullptr, 0, nullptr);
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  if (!standin) return false;
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) return false;
  g_korvel = wtest::LoadBesideExe("Korvel.dll");
#ifdef PRINT_HOST_98
  g_version_patch.reset(new wtest::ImportPatch(g_korvel, "kernel32.dll", "GetVersionExA",
                                               reinterpret_cast<const void*>(&VersionAs98)));
#endif
  g_jobs_patch.reset(new wtest::ImportPatch(g_korvel, "winspool.drv", "EnumJobsA",
                                            reinterpret_cast<const void*>(&CountedEnumJobs)));
  if (!g_jobs_patch->ok()) return false;
  g_print = wtest::GetExport<PrintFn>(g_korvel, "KorvelExecWBPrint");
  g_preview = wtest::GetExport<PreviewFn>(g_korvel, "KorvelExecWBPreview");
  g_print_list = wtest::GetExport<PrintFn>(g_korvel, "KorvelExecWBPrintList");
  return g_print && g_preview && g_print_list;
}

// ---- the checks ----

// Wine itself is on the NT family; on the 95/98 run the library alone is not.
TEST(platform_family_is_the_one_asked_for) {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  REQUIRE(GetVersionExA(&info));
  CHECK_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
#ifdef PRINT_HOST_98
  REQUIRE(g_version_patch && g_version_patch->ok());
  CHECK(g_version_patch->original() == reinterpret_cast<void*>(
                                           GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetVersionExA")));
#endif
}

TEST(print_on_b_a4_landscape_two_copies_and_restore) {
  Arrange();
  UserState before = Capture();
  REQUIRE(!wtest::PrinterB().empty());
  std::string page = MakePage("report", "Quarterly Report");
  std::set<std::string> pdfs_before = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
  const DWORD start = GetTickCount();
  int result = g_print(page.c_str(), 0, "75|75|75|75", "Korvel Header &p of &P&bKorvel Right",
                       "Korvel Footer &w&bFoot Right", "A4", 2, 2, wtest::PrinterB().c_str());
  const DWORD elapsed = GetTickCount() - start;
  (void)elapsed;  // checked on the 95/98 family only
  CHECK_EQ(1, result);
  CHECK_EQ(2, CollectPdfs("two_copies", 'B', pdfs_before, 2));
  std::vector<std::string> commands = LogLines("command id=6");
  REQUIRE_EQ(static_cast<size_t>(2), commands.size());
  CHECK_EQ(static_cast<size_t>(2), LogLines("spooled").size());
#ifdef PRINT_HOST_98
  // Printed once without waiting, the second copy when the job watch's first
  // tick found no job of the user's left in the real queue, the end at the
  // second tick (less a tenth of a second for the clock's coarseness).
  CHECK(commands[0].find("input=none") != std::string::npos);
  CHECK(elapsed >= 2 * kJobWatchPeriodMs - 100);
  CHECK(g_queue_reads >= 2);
#else
  // Each copy printed waiting for its end; no queue is read.
  CHECK(commands[0].find("input=VT_I2:2") != std::string::npos);
  CHECK_EQ(0, g_queue_reads);
#endif
  CHECK(commands[1].find("input=VT_I2:2") != std::string::npos);
  // What the browser saw while it printed: printer B, its defaults A4 landscape.
  std::vector<std::string> printers = LogLines("printer ");
  REQUIRE(!printers.empty());
  CHECK(printers[0].find(wtest::PrinterB()) != std::string::npos);
  CheckRestored(before);
}

struct PreviewWatch {
  HWND owner = nullptr;
  HWND main_window = nullptr;  // the owner's own owner, when the host calls from a tool window
  bool owner_ok = false;
  bool main_window_disabled = false;
  bool dialog_ok = false;
  bool closed = false;
  int overlapping_result = -1;
  std::string header_before, header_after;
};

// Plays the user: when the preview is open, checks our dialog and closes the preview.
DWORD WINAPI ClosePreview(LPVOID p) {
  PreviewWatch* w = static_cast<PreviewWatch*>(p);
  for (int i = 0; i < 200 && !w->closed; ++i) {
    Sleep(100);
    HWND preview = FindWindowA(nullptr, "Stand-In Print Preview");
    HWND dialog = FindWindowA(nullptr, "Web Browser");
    if (!preview || !dialog) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    LONG style = GetWindowLongA(dialog, GWL_STYLE);
    const LONG wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT r = {};
    GetWindowRect(dialog, &r);
    // Our dialog, off the screen, disabled by the open preview.
    w->dialog_ok = pid == GetCurrentProcessId() && (style & wanted) == wanted &&
                   r.left == -200 && r.top == -200 && !IsWindowEnabled(dialog);
    // Owned by the host's active window, which stays disabled meanwhile.
    w->owner_ok = GetWindow(dialog, GW_OWNER) == w->owner && !IsWindowEnabled(w->owner);
    w->main_window_disabled = w->main_window && !IsWindowEnabled(w->main_window);
    // A second request from this thread while the preview's request runs is
    // refused at once and leaves the running request's settings alone.
    w->header_before = ReadValue(HKEY_CURRENT_USER, kPageSetupKey, "header");
    w->overlapping_result = g_print("C:\\overlap.html", 0, "10|10|10|10", "Overlap", "Overlap", "Letter",
                                    1, 1, wtest::PrinterA().c_str());
    w->header_after = ReadValue(HKEY_CURRENT_USER, kPageSetupKey, "header");
    PostMessageA(preview, WM_CLOSE, 0, 0);
    w->closed = true;
  }
  return 0;
}

TEST(preview_closed_by_the_user_gives_1) {
  Arrange();
  UserState before = Capture();
  std::string page = MakePage("preview", "Preview Page");
  // The host's own window, active when it calls the export.
  HWND host = CreateWindowExA(0, "STATIC", "Print Host Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
  REQUIRE(host != nullptr);
  SetActiveWindow(host);
  SetForegroundWindow(host);
  PreviewWatch watch;
  watch.owner = GetActiveWindow();
  CHECK(watch.owner == host);
  HANDLE closer = CreateThread(nullptr, 0, ClosePreview, &watch, 0, nullptr);
  int result = g_preview(page.c_str(), "100|100|100|100", "Preview Header", "Preview Footer", "Letter",
                         1, wtest::PrinterB().c_str());
  WaitForSingleObject(closer, 30000);
  CloseHandle(closer);
  CHECK(watch.closed);
  CHECK(watch.dialog_ok);
  CHECK(watch.owner_ok);
  CHECK(IsWindowEnabled(host));
  DestroyWindow(host);
  CHECK_EQ(0, watch.overlapping_result);
  CHECK_EQ(std::string("Preview Header"), watch.header_before);
  CHECK_EQ(watch.header_before, watch.header_after);
  CHECK_EQ(static_cast<size_t>(1), LogLines("navigate").size());
  CHECK_EQ(1, result);
  CHECK_EQ(static_cast<size_t>(1), LogLines("preview-closed").size());
  CheckRestored(before);
}

// A host calling from a tool window owned by its main window: the main window
// too stays disabled while the request runs, so it cannot be closed under it.
TEST(preview_from_a_tool_window_disables_the_main_window_meanwhile) {
  Arrange();
  UserState before = Capture();
  std::string page = MakePage("tool_window", "Tool Window Page");
  HWND host = CreateWindowExA(0, "STATIC", "Print Host Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
  REQUIRE(host != nullptr);
  HWND tool = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "Print Host Tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              40, 40, 200, 120, host, nullptr, nullptr, nullptr);
  REQUIRE(tool != nullptr);
  CHECK(GetWindow(tool, GW_OWNER) == host);
  SetActiveWindow(tool);
  SetForegroundWindow(tool);
  PreviewWatch watch;
  watch.owner = GetActiveWindow();
  watch.main_window = host;
  CHECK(watch.owner == tool);
  HANDLE closer = CreateThread(nullptr, 0, ClosePreview, &watch, 0, nullptr);
  int result = g_preview(page.c_str(), "100|100|100|100", "Tool Header", "Tool Footer", "Letter", 1,
                         wtest::PrinterB().c_str());
  WaitForSingleObject(closer, 30000);
  CloseHandle(closer);
  CHECK(watch.closed);
  CHECK(watch.owner_ok);
  CHECK(watch.main_window_disabled);
  CHECK(IsWindowEnabled(tool));
  CHECK(IsWindowEnabled(host));
  DestroyWindow(tool);
  DestroyWindow(host);
  CHECK_EQ(1, result);
  CheckRestored(before);
}

// The prompted print: the browser's print dialog, answered as a user would.
TEST(prompted_print_gives_1_when_printed_and_0_when_cancelled) {
  struct Case {
    const char* button;
    int result;
    int pdfs;
  } cases[] = {{"OK", 1, 1}, {"Cancel", 0, 0}};
  for (const Case& c : cases) {
    Arrange();
    UserState before = Capture();
    std::string page = MakePage("prompted", "Prompted Page");
    std::set<std::string> pdfs_before = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
    bool answered = false;
    wtest::Aside answer([&] {
      HWND box = wtest::WaitForTopWindow("Print", 30000);
      answered = box && wtest::ClickButton(box, c.button);
    });
    int result = g_print(page.c_str(), 1, "75|75|75|75", "Prompted &p&bPrompted Right",
                         "Prompted footer&bPrompted End", "A4", 2, 3,
                         wtest::PrinterB().c_str());
    answer.Join(10000);
    CHECK(answered);
    CHECK_EQ(c.result, result);
    CHECK_EQ(static_cast<size_t>(1), LogLines("print-dialog open").size());
    if (c.pdfs) CHECK_EQ(c.pdfs, CollectPdfs("prompted", 'B', pdfs_before, c.pdfs));
    CheckRestored(before);
  }
}

// A host thread in the multithreaded apartment (a .NET thread without
// [STAThread]) prints. The browser control needs a single-threaded
// apartment, which that thread cannot be: the request runs on a thread of
// the library's own, prints the page with the request's settings, gives 1
// and puts everything back; the host's apartment is still there afterwards,
// multithreaded.
struct MtaPrint {
  std::string page;
  HRESULT host_init = E_FAIL, host_again = E_FAIL, single = E_FAIL;
  int result = -1;
};

DWORD WINAPI PrintFromMtaThread(LPVOID p) {
  auto* run = static_cast<MtaPrint*>(p);
  using InitEx = HRESULT(WINAPI*)(LPVOID, DWORD);
  using Uninit = void(WINAPI*)();
  HMODULE ole32 = LoadLibraryA("ole32.dll");
  auto init_ex = wtest::GetExport<InitEx>(ole32, "CoInitializeEx");
  auto uninit = wtest::GetExport<Uninit>(ole32, "CoUninitialize");
  if (!init_ex || !uninit) return 1;
  run->host_init = init_ex(nullptr, COINIT_MULTITHREADED);
  run->result = g_print(run->page.c_str(), 0, "100|100|100|100", "MTA header&bMTA Right", "MTA footer&bMTA End",
                        "A4", 1, 1, wtest::PrinterA().c_str());
  // Still the host's multithreaded apartment: counted again, and a
  // single-threaded one refused.
  run->host_again = init_ex(nullptr, COINIT_MULTITHREADED);
  run->single = init_ex(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(run->host_again)) uninit();
  if (SUCCEEDED(run->single)) uninit();
  if (SUCCEEDED(run->host_init)) uninit();
  return 0;
}

TEST(print_from_a_multithreaded_host_thread_keeps_the_hosts_apartment) {
  Arrange();
  UserState before = Capture();
  static MtaPrint run;  // outlives a thread that would not end
  run = MtaPrint();
  run.page = MakePage("mta", "Multithreaded Host");
  std::set<std::string> pdfs_before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  HANDLE thread = CreateThread(nullptr, 0, PrintFromMtaThread, &run, 0, nullptr);
  REQUIRE(thread != nullptr);
  REQUIRE_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(thread, 60000));
  CloseHandle(thread);
  CHECK_EQ(S_OK, run.host_init);
  CHECK_EQ(S_FALSE, run.host_again);
  CHECK_EQ(RPC_E_CHANGED_MODE, run.single);
  CHECK_EQ(1, run.result);
  CHECK_EQ(static_cast<size_t>(1), LogLines("spooled").size());
  CHECK_EQ(1, CollectPdfs("mta", 'A', pdfs_before, 1));
  CheckRestored(before);
}

// The browser control's class registered with a server that does not exist:
// the control cannot be created, the dialog gives -1 and the export 0.
TEST(control_that_cannot_be_created_gives_0_and_restores) {
  Arrange();
  UserState before = Capture();
  const char key[] = "CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";
  const std::string registered = ReadValue(HKEY_CLASSES_ROOT, key, "");
  WriteValue(HKEY_CLASSES_ROOT, key, "", "C:\\no\\such\\browser.dll");
  std::string page = MakePage("uncreated", "Uncreated Page");
  int result = g_print(page.c_str(), 0, "75|75|75|75", "H", "F", "A4", 2, 1, wtest::PrinterB().c_str());
  WriteValue(HKEY_CLASSES_ROOT, key, "", registered);
  CHECK_EQ(0, result);
  CHECK(LogLines("navigate").empty());
  CheckRestored(before);
}

TEST(refused_address_gives_0_and_restores) {
  Arrange("*refused*");
  UserState before = Capture();
  std::string page = MakePage("refused", "Refused Page");
  int result = g_print(page.c_str(), 0, "75|75|75|75", "H", "F", "A4", 2, 1, wtest::PrinterB().c_str());
  CHECK_EQ(0, result);
  CHECK_EQ(static_cast<size_t>(1), LogLines("navigate").size());
  CHECK(LogLines("navigate")[0].find("result=refused") != std::string::npos);
  CHECK(LogLines("command").empty());
  CheckRestored(before);
}

// What the host's timer saw while the request waited for its page.
struct WaitingRequest {
  bool fired = false;
  bool found_window = false;
  std::string margin_left;
  std::string default_printer;
};
WaitingRequest g_waiting;

BOOL CALLBACK FindRequestWindow(HWND hwnd, LPARAM lp) {
  char caption[64] = {0};
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (std::string(caption) != "Web Browser") return TRUE;
  *reinterpret_cast<HWND*>(lp) = hwnd;
  return FALSE;
}

// Runs inside the request's modal loop, on the calling thread: the way a host
// ends a request whose page never completes.
void CALLBACK CloseWaitingRequest(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_waiting.fired = true;
  g_waiting.margin_left = ReadValue(HKEY_CURRENT_USER, kPageSetupKey, "margin_left");
  g_waiting.default_printer = DefaultPrinter();
  HWND request = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindRequestWindow, reinterpret_cast<LPARAM>(&request));
  g_waiting.found_window = request != nullptr;
  if (request) PostMessageA(request, WM_CLOSE, 0, 0);
}

// A page that never completes keeps the request waiting, with its settings in
// place, until the host closes the request's window; then 0 and the restore.
TEST(page_that_never_completes_waits_until_the_host_closes_the_request) {
  Arrange();
  UserState before = Capture();
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  std::string page = MakePage("stalled", "Stalled Page");
  g_waiting = WaitingRequest();
  SetTimer(nullptr, 0, 2000, CloseWaitingRequest);
  const DWORD start = GetTickCount();
  int result = g_print(page.c_str(), 0, "75|75|75|75", "H", "F", "A4", 2, 1, wtest::PrinterB().c_str());
  const DWORD took = GetTickCount() - start;
  SetEnvironmentVariableA("STANDIN_DELAY_MS", nullptr);
  CHECK(g_waiting.fired);
  CHECK(g_waiting.found_window);
  CHECK_EQ(std::string("0.750000"), g_waiting.margin_left);
  CHECK_EQ(wtest::PrinterB(), g_waiting.default_printer);
  CHECK_EQ(0, result);
  CHECK(took < 60000);
  CHECK(LogLines("command").empty());
  CheckRestored(before);
}

TEST(list_of_three_addresses_prints_three_pages_in_order) {
  Arrange();
  UserState before = Capture();
  std::string list = MakePage("first", "First Page") + ";;" + MakePage("second", "Second Page") + " " +
                     MakePage("third", "Third Page");
  std::set<std::string> pdfs_before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  int result = g_print_list(list.c_str(), 0, "50|50|50|50", "List &p&bList Right", "List footer&bList End",
                            "Letter", 1, 1,
                            wtest::PrinterA().c_str());
  CHECK_EQ(1, result);
  std::vector<std::string> navigations = LogLines("navigate");
  REQUIRE_EQ(static_cast<size_t>(3), navigations.size());
  CHECK(navigations[0].find("first.html") != std::string::npos);
  CHECK(navigations[1].find("second.html") != std::string::npos);
  CHECK(navigations[2].find("third.html") != std::string::npos);
  CHECK_EQ(static_cast<size_t>(3), LogLines("command id=6").size());
  std::vector<std::string> spooled = LogLines("spooled");
  REQUIRE_EQ(static_cast<size_t>(3), spooled.size());
  CHECK_EQ(3, CollectPdfs("list", 'A', pdfs_before, 3));
  CheckRestored(before);
}

}  // namespace

int main(int argc, char** argv) {
  if (!Setup()) {
    std::printf("FAIL setup: the stand-in or Korvel.dll could not be loaded\n");
    return 1;
  }
  return wtest::RunAll(argc, argv);
}
