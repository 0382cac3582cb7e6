// The contract's machine on the real platform: the Wine environment's
// registry, profile, PDF printers, display and shell. What a case changes
// beyond its scratch key and section is recorded in Begin and put back in End.
#include <aclapi.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/contract/rig.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"

namespace rig {

// Runs the cases against the real Win32 calls and keeps in one global State what is needed to undo
// them. Begin empties the scratch areas and records the default printer's entry, both printers'
// device modes and the PDFs already present; the helpers then add the windows, files, extensions
// and threads they make, and End works through those lists. Begin must therefore come before
// AwaitPrinted and End, which compare with its records. Dialogs block the thread that opens them,
// so they are answered from a second thread, arranged beforehand and held in the State.
const char kScratchKey[] = "Software\\SuiteContract";
const char kScratchSection[] = "SuiteContract";

namespace {

const char kOpenerClass[] = "SuiteContract.Opener";

// An empty devmode means that it could not be read; PutBackDevMode then leaves the printer alone.
struct SavedPrinter {
  std::string name;
  std::vector<BYTE> devmode;  // the level-2 device mode as Begin found it
};

// A thread with a window of its own, taking its messages until frozen.
struct OtherThread {
  // Written by the new thread before it first sets `frozen`; the creating thread reads it only
  // after waiting for that.
  HWND window = nullptr;
  HANDLE thread = nullptr;
  HANDLE freeze = nullptr;  // set: stop taking messages
  HANDLE frozen = nullptr;  // set by the thread once it takes none
  HANDLE end = nullptr;     // set: take what came, then end
};

struct State {
  // Held by pointer, so the address a thread was given stays good while the vector grows.
  std::vector<std::unique_ptr<OtherThread>> others;
  std::string device_entry;
  std::vector<SavedPrinter> printers;
  // File names without their folder, one set for each printer's folder.
  std::set<std::string> pdfs_a, pdfs_b;
  std::vector<HWND> windows;
  std::vector<std::string> files;
  std::vector<std::string> extensions;
  // One slot for both message boxes and page setup: arranging a new answer replaces the earlier
  // one.
  std::unique_ptr<wtest::Aside> box_answer;
} g;

std::string TempFolder() {
  char buf[MAX_PATH + 1] = {0};
  DWORD n = GetTempPathA(MAX_PATH, buf);
  // On success n is the length without the terminator; if the buffer is too small it is the size
  // needed, and the result is an empty string. The path ends in a backslash, so callers append a
  // name directly.
  return std::string(buf, n < MAX_PATH ? n : 0);
}

// Removes a key and everything below it.
void DeleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    // The names are collected first and deleted afterwards, because deleting during the
    // enumeration would shift the indexes and skip keys. Children go before their parent, since
    // RegDeleteKeyA refuses a key that still has subkeys.
    std::vector<std::string> children;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // Set anew for each key: the call overwrites it with the length of the name it found.
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      children.push_back(name);
    }
    RegCloseKey(key);
    for (const std::string& child : children) DeleteTree(root, path + "\\" + child);
  }
  RegDeleteKeyA(root, path.c_str());
}

void SetDefaultText(HKEY root, const std::string& path, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // A null value name writes the key's default value; the size counts the terminating null, as
  // REG_SZ data should.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::string DeviceEntry() {
  char buf[1024] = {0};
  GetProfileStringA("windows", "device", "", buf, sizeof buf);
  return buf;
}

std::vector<BYTE> KeptDevMode(const std::string& printer) {
  std::vector<BYTE> out;
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(printer.c_str()), &h, nullptr)) return out;
  DWORD needed = 0;
  // With no buffer this call fails by design and only reports the size needed.
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (needed && GetPrinterA(h, 2, info.data(), needed, &needed)) {
    const DEVMODEA* dm = reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pDevMode;
    if (dm) {
      const BYTE* start = reinterpret_cast<const BYTE*>(dm);
      // The driver's private data follows the public structure, so both sizes count: 156 + 100
      // would copy 256 bytes. The copy is needed because pDevMode points into `info`, which goes
      // away on return.
      out.assign(start, start + dm->dmSize + dm->dmDriverExtra);
    }
  }
  ClosePrinter(h);
  return out;
}

// Makes the driver's current settings (what DocumentPropertiesA gives and
// merges into) show the saved orientation and paper again. Wine's driver
// keeps them for the process, and SetPrinterA does not reach them.
void PutBackDriverSettings(const SavedPrinter& saved) {
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(saved.name.c_str()), &h, nullptr)) return;
  LPSTR name = const_cast<LPSTR>(saved.name.c_str());
  // With mode 0 the call returns the size of the driver's full device mode, which can be larger
  // than DEVMODEA. The saved mode read below must not be empty; PutBackDevMode checks that.
  const LONG size = DocumentPropertiesA(nullptr, h, name, nullptr, nullptr, 0);
  std::vector<BYTE> dm(size > 0 ? size : 1);
  auto* now = reinterpret_cast<DEVMODEA*>(dm.data());
  const auto* was = reinterpret_cast<const DEVMODEA*>(saved.devmode.data());
  if (size > 0 && DocumentPropertiesA(nullptr, h, name, now, nullptr, DM_OUT_BUFFER) == IDOK &&
      (now->dmOrientation != was->dmOrientation || now->dmPaperSize != was->dmPaperSize)) {
    // dmFields tells the driver which members to merge, so its other settings stay as they are.
    now->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    now->dmOrientation = was->dmOrientation;
    now->dmPaperSize = was->dmPaperSize;
    DocumentPropertiesA(nullptr, h, name, now, now, DM_IN_BUFFER | DM_OUT_BUFFER);
  }
  ClosePrinter(h);
}

void PutBackDevMode(const SavedPrinter& saved) {
  if (saved.devmode.empty()) return;
  // Comes before the comparison below, because the driver's settings may have changed even when
  // the printer's stored mode has not.
  PutBackDriverSettings(saved);
  if (KeptDevMode(saved.name) == saved.devmode) return;
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(saved.name.c_str()), &h, nullptr)) return;
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (needed && GetPrinterA(h, 2, info.data(), needed, &needed)) {
    // SetPrinterA takes the whole level-2 record, so it is read afresh and only the device mode is
    // replaced. The mode is a copy because `saved` is const and the record wants a writable
    // pointer.
    std::vector<BYTE> devmode = saved.devmode;
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
    pi->pDevMode = reinterpret_cast<DEVMODEA*>(devmode.data());
    // A null descriptor leaves the printer's security unchanged.
    pi->pSecurityDescriptor = nullptr;
    if (!SetPrinterA(h, 2, info.data(), 0)) std::printf("  rig: the defaults of %s could not be put back\n", saved.name.c_str());
  }
  ClosePrinter(h);
}

void Tidy() {
  DeleteTree(HKEY_CURRENT_USER, kScratchKey);
  // Null key and null value together remove the whole section.
  WriteProfileStringA(kScratchSection, nullptr, nullptr);
}

}  // namespace

bool OnWine() {
  // Only Wine's ntdll exports this function. The static keeps the answer after the first call.
  static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

void Begin() {
  Tidy();
  g.device_entry = DeviceEntry();
  // End leaves this list filled, so it is emptied here before the next case's modes are recorded.
  g.printers.clear();
  for (const std::string& name : {PrinterA(), PrinterB()}) g.printers.push_back({name, KeptDevMode(name)});
  g.pdfs_a = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  g.pdfs_b = wtest::FilesIn(wtest::PdfFolderB(), "*.pdf");
}

void EndOtherThreads() {
  for (const std::unique_ptr<OtherThread>& t : g.others) {
    // Ends a thread in either state: one still taking messages waits for `end` along with
    // `freeze`, a frozen one waits for `end` alone.
    SetEvent(t->end);
    if (WaitForSingleObject(t->thread, 15000) != WAIT_OBJECT_0)
      std::printf("  rig: a window's thread did not end\n");
    for (HANDLE h : {t->thread, t->freeze, t->frozen, t->end}) CloseHandle(h);
  }
  g.others.clear();
}

// Other threads and the dialog helper are finished first, since the helper may still be using a
// window that is destroyed next. DestroyWindow works only on the thread that made the window, so
// End has to run on the thread that ran the case.
void End() {
  EndOtherThreads();
  if (g.box_answer) {
    g.box_answer->Join(10000);
    g.box_answer.reset();
  }
  // The case may have destroyed a window itself, hence the check.
  for (HWND w : g.windows)
    if (IsWindow(w)) DestroyWindow(w);
  g.windows.clear();
  for (const SavedPrinter& saved : g.printers) PutBackDevMode(saved);
  if (DeviceEntry() != g.device_entry) {
    WriteProfileStringA("windows", "device", g.device_entry.c_str());
    std::printf("  rig: the default printer's entry was put back\n");
  }
  for (const std::string& file : g.files) DeleteFileA(file.c_str());
  g.files.clear();
  for (const std::string& ext : g.extensions) DeleteTree(HKEY_CLASSES_ROOT, ext);
  // All extensions share this one class, so it is removed once, after them.
  if (!g.extensions.empty()) DeleteTree(HKEY_CLASSES_ROOT, kOpenerClass);
  g.extensions.clear();
  Tidy();
}

void GrantOnly(HKEY root, const std::string& path, REGSAM granted) {
  HKEY key = nullptr;
  // WRITE_DAC is the one right needed to replace the access list.
  if (RegOpenKeyExA(root, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
    std::printf("  rig: %s cannot be opened to change its security\n", path.c_str());
    return;
  }
  // Everyone gets the rights given, and the owner what it needs to undo this.
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  EXPLICIT_ACCESSA access = {};
  // With KEY_QUERY_VALUE granted, for example, everyone may query the key, delete it or change its
  // security, but not write values.
  access.grfAccessPermissions = granted | WRITE_DAC | DELETE;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
  PACL acl = nullptr;
  // With no old list to merge into, the new one holds this single entry, and any right it does not
  // name is refused. Handles opened earlier keep the rights they were opened with.
  SetEntriesInAclA(1, &access, nullptr, &acl);
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  const LONG r = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
  if (r != ERROR_SUCCESS) std::printf("  rig: RegSetKeySecurity gave %ld\n", static_cast<long>(r));
  // The descriptor only points to the list and the list was built from the SID, so both are freed
  // after the security is set.
  RegCloseKey(key);
  LocalFree(acl);
  FreeSid(everyone);
}

std::string PrinterA() { return wtest::PrinterA(); }
std::string PrinterB() { return wtest::PrinterB(); }

void PaintBitmap(HBITMAP bitmap, int width, int height, const COLORREF* pixels) {
  HDC memory = CreateCompatibleDC(nullptr);
  // A bitmap can be selected into only one device context at a time; putting the previous one back
  // below frees it for the case to use.
  HGDIOBJ previous = SelectObject(memory, bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixelV(memory, x, y, pixels[y * width + x]);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

int AwaitPrinted(const std::string& printer, int count) {
  // Any name other than printer A's is taken as printer B.
  const bool a = printer == PrinterA();
  const std::string folder = a ? wtest::PdfFolderA() : wtest::PdfFolderB();
  std::set<std::string>& seen = a ? g.pdfs_a : g.pdfs_b;
  int came = 0;
  for (; came < count; ++came) {
    // The limit applies to each document, not to the whole call. If two of three come and the
    // third wait runs out, the result is 2.
    const std::string pdf = wtest::WaitForNewPdf(folder, seen, 30000);
    if (pdf.empty()) break;
    // Recording the name keeps the next wait from finding the same file again. The sets hold bare
    // names, so the folder is cut off; with no backslash, npos + 1 is 0 and the whole text is
    // kept.
    seen.insert(pdf.substr(pdf.find_last_of('\\') + 1));
  }
  return came;
}

HWND NewTopLevelWindow() {
  // Off the screen: a visible window on it is slow to go without a window manager.
  HWND w = CreateWindowExA(0, "STATIC", "Contract Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, -600, -600, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  g.windows.push_back(w);
  SetForegroundWindow(w);
  SetActiveWindow(w);
  return w;
}

void WhileMessageBoxUp(const std::string& caption, std::function<void(HWND box)> look) {
  // `look` runs on the helper's thread while the case's thread sits in the box. The button is
  // pressed only after `look` returns, so its results are ready when the box call comes back. If
  // no such box appears in time, `look` is not called.
  g.box_answer.reset(new wtest::Aside([caption, look] {
    HWND box = wtest::WaitForTopWindow(caption, 10000);
    if (!box) return;
    look(box);
    wtest::ClickButton(box, IDOK);
  }));
}

namespace {
struct OwnedSearch {
  HWND owner;
  HWND found;
};
// Returning FALSE ends the enumeration at the first match; TRUE goes on to the next window.
BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<OwnedSearch*>(p);
  if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == s->owner) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void AnswerPageSetup(HWND owner, bool ok, std::function<void(HWND dialog, const std::string& caption)> look) {
  g.box_answer.reset(new wtest::Aside([owner, ok, look] {
    OwnedSearch s{owner, nullptr};
    // Looks every 50 ms for up to 20 s. The unsigned difference stays right when the tick count
    // wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    for (DWORD start = GetTickCount(); !s.found && GetTickCount() - start < 20000; Sleep(50))
      EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&s));
    if (!s.found) return;
    Sleep(200);  // let the dialog finish filling its fields
    look(s.found, wtest::WindowText(s.found));
    wtest::ClickButton(s.found, ok ? IDOK : IDCANCEL);
  }));
}

HINSTANCE DialogModule() { return GetModuleHandleA(nullptr); }

std::string DialogItemText(HWND dialog, int id) {
  char text[256] = {0};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string NewFile(const std::string& extension) {
  char name[64];
  // The process id keeps parallel runs apart and the list's size numbers the files of one case:
  // _0, then _1. The numbers start again after End, which has deleted the earlier files;
  // CREATE_ALWAYS empties any leftover.
  std::snprintf(name, sizeof name, "contract_%lu_%u%s", GetCurrentProcessId(),
                static_cast<unsigned>(g.files.size()), extension.c_str());
  const std::string path = TempFolder() + name;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  g.files.push_back(path);
  return path;
}

std::string MissingFile(const std::string& extension) {
  char name[64];
  std::snprintf(name, sizeof name, "contract_missing_%lu%s", GetCurrentProcessId(), extension.c_str());
  return TempFolder() + name;
}

void AssociateOpener(const std::string& extension) {
  char system[MAX_PATH] = {0};
  GetSystemDirectoryA(system, MAX_PATH);
  // The extension's default value names the class, and the class holds the command to run. The
  // quotes keep a system path with spaces in one piece. End deletes the extension's whole key, so
  // use one that nothing else on the machine has registered.
  SetDefaultText(HKEY_CLASSES_ROOT, extension, kOpenerClass);
  SetDefaultText(HKEY_CLASSES_ROOT, std::string(kOpenerClass) + "\\shell\\open\\command",
                 std::string("\"") + system + "\\cmd.exe\" /c exit");
  g.extensions.push_back(extension);
}

}  // namespace rig

namespace rig {
void OnNewThread(const std::function<void()>& fn) {
  wtest::Aside thread([&fn] { fn(); });
  thread.Join(30000);
}

namespace {
// `body` points into the vector given to Together; the function is not copied.
DWORD WINAPI RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}

// Takes the thread's messages until one of the two events is set; which one.
DWORD TakeMessagesUntil(const HANDLE* until) {
  // The queue is emptied before each wait, because the wait wakes for new input only and not for
  // messages already looked at. Result 0 is the first event, 1 the second, and 2 means messages
  // came, so the loop goes round. A failed wait returns too, instead of spinning.
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const DWORD r = MsgWaitForMultipleObjects(2, until, FALSE, INFINITE, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1 || r == WAIT_FAILED) return r;
  }
}

// Makes the window here because its messages go to the thread that created it, and only that
// thread can destroy it. `frozen` is set twice: once when creation is over, and again when the
// thread stops taking messages.
DWORD WINAPI OtherThreadMain(void* param) {
  auto* t = static_cast<OtherThread*>(param);
  t->window = CreateWindowExA(0, "STATIC", "Contract Other Thread", WS_OVERLAPPEDWINDOW, -600, -600, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
  SetEvent(t->frozen);  // the window is made (or not)
  if (!t->window) return 1;
  const HANDLE either[2] = {t->freeze, t->end};
  if (TakeMessagesUntil(either) == WAIT_OBJECT_0) {
    // Busy: no message taken until the case is over.
    SetEvent(t->frozen);
    // A plain wait handles no messages, so they pile up until `end` is set.
    WaitForSingleObject(t->end, INFINITE);
  }
  DestroyWindow(t->window);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return 0;
}

std::map<HWND, Procedure>& Procedures() {
  static std::map<HWND, Procedure> procedures;
  return procedures;
}

// Looks the window's procedure up for each message. Messages sent while CreateWindowExA runs come
// before the entry exists, so the case's procedure does not see WM_CREATE.
LRESULT CALLBACK ProcedureOf(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto it = Procedures().find(w);
  if (it != Procedures().end()) {
    bool handled = false;
    const LRESULT r = it->second(w, message, wparam, lparam, &handled);
    if (handled) return r;
  }
  // The last message a window gets. Dropping the entry here keeps it from applying to a later
  // window that is given the same handle.
  if (message == WM_NCDESTROY) Procedures().erase(w);
  return DefWindowProcA(w, message, wparam, lparam);
}
}  // namespace

void Together(const std::vector<std::function<void()>>& bodies) {
  std::vector<HANDLE> threads;
  // Starts at 1 because the first body runs on the calling thread, after the others have been
  // started. With an empty list nothing happens.
  for (size_t i = 1; i < bodies.size(); ++i)
    threads.push_back(CreateThread(nullptr, 0, RunBody, const_cast<std::function<void()>*>(&bodies[i]), 0,
                                   nullptr));
  if (!bodies.empty()) bodies[0]();
  for (HANDLE t : threads) {
    if (!t) continue;
    if (WaitForSingleObject(t, 30000) != WAIT_OBJECT_0) std::printf("  rig: a body did not end\n");
    CloseHandle(t);
  }
}

HWND NewWindowOfAnotherThread() {
  std::unique_ptr<OtherThread> t(new OtherThread);
  // `freeze` and `end` are manual-reset and stay set once signalled. `frozen` resets itself, so
  // the wait below uses up the signal for the window's creation and FreezeItsThread waits for the
  // second one.
  t->freeze = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  t->frozen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  t->end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  t->thread = CreateThread(nullptr, 0, OtherThreadMain, t.get(), 0, nullptr);
  WaitForSingleObject(t->frozen, 10000);
  HWND w = t->window;
  g.others.push_back(std::move(t));
  return w;
}

void FreezeItsThread(HWND window) {
  for (const std::unique_ptr<OtherThread>& t : g.others) {
    if (t->window != window) continue;
    DWORD_PTR answer = 0;
    // Returns once the thread has handled the message, or after 5 s. Only then is the freeze asked
    // for, and the last wait makes sure that the thread has really stopped. A window not in the
    // list is left alone.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    SetEvent(t->freeze);
    WaitForSingleObject(t->frozen, 10000);
  }
}

HWND NewWindowWithProcedure(Procedure procedure) {
  static const char kClass[] = "SuiteContractProcedure";
  WNDCLASSA wc = {};
  // The class is registered by the first call and reused by later ones, since registering the same
  // name again would fail.
  if (!GetClassInfoA(GetModuleHandleA(nullptr), kClass, &wc)) {
    wc.lpfnWndProc = ProcedureOf;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  HWND w = CreateWindowExA(0, kClass, "Contract Procedure", WS_OVERLAPPEDWINDOW, -600, -600, 300, 200, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!w) return nullptr;
  Procedures()[w] = std::move(procedure);
  g.windows.push_back(w);
  return w;
}
}  // namespace rig
