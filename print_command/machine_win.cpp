#include "print_command/machine_win.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/owners.h"
#include "platform/utf.h"
#include "platform/win.h"
#include "print_command/wide_calls.h"
#include "print_command/watch_rules.h"
#include "print_library/printers/device_modes.h"

namespace {

// The spooler's functions through one door for each kind of text: the
// Unicode ones where the system has them, else the ANSI ones (95/98).
struct WideSpooler {
  typedef WCHAR Char;
  typedef PRINTER_INFO_2W Info2;
  typedef PRINTER_INFO_4W Info4;
  typedef PRINTER_INFO_5W Info5;
  typedef PRINTER_INFO_9W Info9;
  typedef DEVMODEW DevMode;
  typedef PRINTER_DEFAULTSW Defaults;
  static constexpr bool kWide = true;
  static bool Available() {
    const WideFunctions& w = Wide();
    return w.EnumPrintersW && w.OpenPrinterW && w.GetPrinterW && w.SetPrinterW && w.DeviceCapabilitiesW;
  }
  static std::basic_string<Char> Text(const std::string& utf8) { return Utf16FromUtf8(utf8); }
  static std::string Utf8(const Char* text) { return Utf8FromUtf16(text); }
  static BOOL Enum(DWORD flags, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
    return Wide().EnumPrintersW(flags, nullptr, level, buffer, size, needed, count);
  }
  static BOOL Open(Char* name, HANDLE* printer, Defaults* access) { return Wide().OpenPrinterW(name, printer, access); }
  static BOOL Get(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    return Wide().GetPrinterW(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, LPBYTE info) { return Wide().SetPrinterW(printer, level, info, 0); }
  static int Capabilities(const Char* device, const Char* port, WORD what, Char* out) {
    return Wide().DeviceCapabilitiesW(device, port, what, out, nullptr);
  }
};

struct AnsiSpooler {
  typedef char Char;
  typedef PRINTER_INFO_2A Info2;
  typedef PRINTER_INFO_4A Info4;
  typedef PRINTER_INFO_5A Info5;
  typedef PRINTER_INFO_9A Info9;
  typedef DEVMODEA DevMode;
  typedef PRINTER_DEFAULTSA Defaults;
  static constexpr bool kWide = false;
  static std::basic_string<Char> Text(const std::string& utf8) { return CodePageFromUtf8(utf8); }
  static std::string Utf8(const Char* text) { return Utf8FromCodePage(text ? text : ""); }
  static BOOL Enum(DWORD flags, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
    return EnumPrintersA(flags, nullptr, level, buffer, size, needed, count);
  }
  static BOOL Open(Char* name, HANDLE* printer, Defaults* access) { return OpenPrinterA(name, printer, access); }
  static BOOL Get(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterA(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, LPBYTE info) { return SetPrinterA(printer, level, info, 0); }
  static int Capabilities(const Char* device, const Char* port, WORD what, Char* out) {
    return DeviceCapabilitiesA(device, port, what, out, nullptr);
  }
};

// The spooler's names of the printers at one level of information (4 on the
// NT family, 5 where 4 is not known).
template <typename S>
bool EnumNames(DWORD level, std::vector<std::string>* names, DWORD* error) {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(0);
    if (S::Enum(flags, level, buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                &count)) {
      for (DWORD i = 0; i < count; ++i) {
        const typename S::Char* name = level == 4
                                           ? reinterpret_cast<typename S::Info4*>(buffer.data())[i].pPrinterName
                                           : reinterpret_cast<typename S::Info5*>(buffer.data())[i].pPrinterName;
        if (name && *name) names->push_back(S::Utf8(name));
      }
      return true;
    }
    *error = GetLastError();
    if (*error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.assign(needed, 0);  // a printer added meanwhile asks for more: try again
  }
  return false;
}

template <typename S>
bool PrintersThrough(std::vector<std::string>* names, DWORD* error) {
  if (EnumNames<S>(4, names, error)) return true;
  names->clear();
  return *error == ERROR_INVALID_LEVEL && EnumNames<S>(5, names, error);
}

bool Printers(std::vector<std::string>* names, std::string* why) {
  DWORD error = 0;
  if (WideSpooler::Available()) {
    if (PrintersThrough<WideSpooler>(names, &error)) return true;
    names->clear();
  }
  if (!WideSpooler::Available() || error == ERROR_CALL_NOT_IMPLEMENTED) {
    if (PrintersThrough<AnsiSpooler>(names, &error)) return true;
    names->clear();
  }
  *why = "error " + std::to_string(error) + ": " + SystemText(error);
  return false;
}

// As the library reads it: the profile's device entry up to its first comma.
std::string DefaultPrinter() {
  const std::string entry = ProfileStringUtf8("windows", "device");
  return entry.substr(0, entry.find(','));
}

// A printer's information at one level, or empty with *error.
template <typename S>
std::vector<BYTE> PrinterInfo(HANDLE printer, DWORD level, DWORD* error) {
  DWORD needed = 0;
  SetLastError(0);
  S::Get(printer, level, nullptr, 0, &needed);
  *error = GetLastError();
  std::vector<BYTE> info(needed, 0);
  if (needed == 0 || !S::Get(printer, level, info.data(), needed, &needed)) {
    if (needed != 0) *error = GetLastError();
    info.clear();
  }
  return info;
}

// The device mode the user's programs print with: the user's own, where the
// system keeps defaults per user (level 9; none while the user has none of
// its own), else the printer's (level 2: NT 4.0 and 95/98 know no level 9).
// A copy of what the spooler's block holds of it, claiming no more.
struct UserDefaults {
  bool per_user = false;
  UniqueGlobal mode;
  size_t size = 0;

  bool SameAs(const UserDefaults& o) const {
    return size == o.size && (size == 0 || std::memcmp(mode.get(), o.mode.get(), size) == 0);
  }
};

template <typename S, typename Info>
UniqueGlobal CopyOfDevMode(const std::vector<BYTE>& info, size_t* size) {
  const typename S::DevMode* mode = reinterpret_cast<const Info*>(info.data())->pDevMode;
  *size = 0;
  return mode ? StoredDevModeCopy(mode, BytesFrom(info.data(), info.size(), mode), size) : UniqueGlobal();
}

template <typename S>
UserDefaults ReadUserDefaults(HANDLE printer) {
  UserDefaults d;
  DWORD error = 0;
  const std::vector<BYTE> nine = PrinterInfo<S>(printer, 9, &error);
  d.per_user = !nine.empty() || error != ERROR_INVALID_LEVEL;
  if (!nine.empty()) {
    d.mode = CopyOfDevMode<S, typename S::Info9>(nine, &d.size);
  } else if (!d.per_user) {
    const std::vector<BYTE> two = PrinterInfo<S>(printer, 2, &error);
    if (!two.empty()) d.mode = CopyOfDevMode<S, typename S::Info2>(two, &d.size);
  }
  return d;
}

// Puts the printer's former default device mode back on a system without
// per-user defaults: through level 2, which needs the right to administer
// the printer.
template <typename S>
void PutLevelTwoBack(const std::string& name, const UserDefaults& former) {
  typename S::Defaults access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  std::basic_string<typename S::Char> device = S::Text(name);
  HANDLE raw = nullptr;
  if (!S::Open(&device[0], &raw, &access)) return;
  UniquePrinter printer(raw);
  DWORD error = 0;
  std::vector<BYTE> info = PrinterInfo<S>(printer.get(), 2, &error);
  if (info.empty()) return;
  typename S::Info2* two = reinterpret_cast<typename S::Info2*>(info.data());
  two->pDevMode = BlockAs<typename S::DevMode>(former.mode);
  two->pSecurityDescriptor = nullptr;  // left as it is
  S::Set(printer.get(), 2, info.data());
}

// A printer's papers. Asking a driver must change nothing, but Wine's
// PostScript driver, loaded into a process, stores its own defaults as the
// user's: what the user had is put back, where it changed, at the level it
// was read from. False when the Unicode functions are stubs.
template <typename S>
bool PapersThrough(const std::string& name, PrinterPapers* papers) {
  std::basic_string<typename S::Char> device = S::Text(name);
  HANDLE raw = nullptr;
  SetLastError(0);
  if (!S::Open(&device[0], &raw, nullptr)) return !(S::kWide && WideUnimplemented());
  UniquePrinter printer(raw);
  DWORD error = 0;
  const std::vector<BYTE> info = PrinterInfo<S>(printer.get(), 2, &error);
  if (info.empty()) return true;
  const typename S::Info2* two = reinterpret_cast<const typename S::Info2*>(info.data());
  const UserDefaults former = ReadUserDefaults<S>(printer.get());
  // The paper the user's programs get: their own defaults' where they have
  // them, else the printer's.
  const void* seen = former.mode ? former.mode.get() : two->pDevMode;
  const size_t seen_size = former.mode ? former.size : BytesFrom(info.data(), info.size(), two->pDevMode);
  // dmFields lies before the paper member in both layouts: held with it.
  const ValueForm form = S::kWide ? ValueForm::Utf16 : ValueForm::CodePage;
  short paper = 0;
  if (ReadDevModeMember(seen, seen_size, form, kPaperSizeMember, &paper) &&
      (static_cast<const typename S::DevMode*>(seen)->dmFields & DM_PAPERSIZE))
    papers->default_code = paper;
  const std::basic_string<typename S::Char> port = two->pPortName ? two->pPortName : std::basic_string<typename S::Char>();
  const int count = S::Capabilities(device.c_str(), port.c_str(), DC_PAPERS, nullptr);
  std::vector<WORD> codes(count > 0 && count <= 4096 ? static_cast<size_t>(count) + 1 : 0, 0);
  const int got = codes.empty() ? 0
                                : S::Capabilities(device.c_str(), port.c_str(), DC_PAPERS,
                                                  reinterpret_cast<typename S::Char*>(codes.data()));
  if (former.mode) {
    const UserDefaults now = ReadUserDefaults<S>(printer.get());
    if (!now.SameAs(former)) {
      if (former.per_user) {
        // The user's own, with the access every user who may print has.
        typename S::Info9 nine = {BlockAs<typename S::DevMode>(former.mode)};
        S::Set(printer.get(), 9, reinterpret_cast<LPBYTE>(&nine));
      } else {
        PutLevelTwoBack<S>(name, former);
      }
    }
  }
  if (got <= 0 || got > count) return true;
  for (int i = 0; i < got; ++i) papers->codes.push_back(codes[static_cast<size_t>(i)]);
  papers->listed = true;
  return true;
}

PrinterPapers Papers(const std::string& name) {
  PrinterPapers papers;
  if (WideSpooler::Available() && PapersThrough<WideSpooler>(name, &papers)) return papers;
  papers = PrinterPapers();
  PapersThrough<AnsiSpooler>(name, &papers);
  return papers;
}

FileFacts File(const std::string& path) {
  FileFacts facts;
  const DWORD attributes = FileAttributesUtf8(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    facts.state = FileStateOfError(error);
    if (facts.state != FileState::kMissing) facts.why = "error " + std::to_string(error) + ": " + SystemText(error);
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.state = FileState::kFolder;
    return facts;
  }
  UniqueKernelHandle file(OpenForReadingUtf8(path));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    file.release();
    facts.state = FileState::kUnreadable;
    facts.why = "error " + std::to_string(error) + ": " + SystemText(error);
  }
  return facts;
}

// Longest --from list taken: a list of addresses, not a document.
constexpr size_t kMaxAddressFile = 16u << 20;

bool ReadAll(HANDLE handle, std::string* bytes, std::string* why) {
  std::vector<char> chunk(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;  // a pipe's writer has ended
      *why = "error " + std::to_string(error) + ": " + SystemText(error);
      return false;
    }
    if (got == 0) return true;
    bytes->append(chunk.data(), got);
    if (bytes->size() > kMaxAddressFile) {
      *why = "larger than 16 MB";
      return false;
    }
  }
}

// The watch of one call: the calling thread's id, the call's end, the
// library's caption and the rules. Only the watch touches the rules until it
// has ended.
struct Watch {
  DWORD thread = 0;
  HANDLE done = nullptr;
  const std::string* caption = nullptr;
  CallWatch* rules = nullptr;
};

// The windows of one look.
struct Found {
  const std::string* caption;
  std::vector<HWND> dialogs;
  HWND message_box = nullptr;
};

// A window's text, asked of the thread that owns it with a bound: that
// thread may be about to wait for the watch, and a plain GetWindowText would
// then never return.
std::string WindowText(HWND window) { return WindowTextUtf8(window, 500); }

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK CollectDialogs(HWND window, LPARAM param) {
  Found* found = reinterpret_cast<Found*>(param);
  if (ClassOf(window) != "#32770") return TRUE;
  found->dialogs.push_back(window);
  if (!found->message_box && WindowText(window) == *found->caption) found->message_box = window;
  return TRUE;
}

// A message box's text: its longest static text (the icon's has none).
BOOL CALLBACK LongestStatic(HWND child, LPARAM param) {
  std::string* text = reinterpret_cast<std::string*>(param);
  if (ClassOf(child) == "Static") {
    const std::string t = WindowText(child);
    if (t.size() > text->size()) *text = t;
  }
  return TRUE;
}

DWORD WINAPI WatchCall(LPVOID param) {
  Watch* watch = static_cast<Watch*>(param);
  const DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(watch->done, kWatchPeriodMs) == WAIT_OBJECT_0) return 0;
    Found found = {watch->caption, {}, nullptr};
    EnumThreadWindows(watch->thread, CollectDialogs, reinterpret_cast<LPARAM>(&found));
    WatchSight sight;
    sight.elapsed_ms = GetTickCount() - start;
    for (HWND dialog : found.dialogs) sight.dialogs.push_back(reinterpret_cast<WatchedWindow>(dialog));
    sight.library_box = reinterpret_cast<WatchedWindow>(found.message_box);
    if (found.message_box)
      EnumChildWindows(found.message_box, LongestStatic, reinterpret_cast<LPARAM>(&sight.library_box_text));
    const WatchActions actions = watch->rules->Look(sight);
    for (WatchedWindow window : actions.close) PostMessageA(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
    if (actions.post_quit) watch->rules->QuitPosted(PostThreadMessageA(watch->thread, WM_QUIT, 0, 0) != 0);
  }
}

int RunWatched(const std::function<int()>& call, const WatchPolicy& policy, CallNotes* notes,
               const std::string& caption) {
  CallWatch rules(policy);
  Watch watch;
  watch.thread = GetCurrentThreadId();
  watch.caption = &caption;
  watch.rules = &rules;
  UniqueKernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  watch.done = done.get();
  DWORD id = 0;
  UniqueKernelHandle thread(done ? CreateThread(nullptr, 0, WatchCall, &watch, 0, &id) : nullptr);
  SetLastError(0);
  const int result = call();
  const DWORD error = GetLastError();
  if (thread) {
    SetEvent(done.get());
    WaitForSingleObject(thread.get(), INFINITE);
  }
  if (rules.TakeBackQuit()) {
    // The quit was for this call alone: the next call must not meet it.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  *notes = rules.Notes();
  if (result != 1 && error != 0) {
    notes->last_error = error;
    notes->last_error_text = SystemText(error);
  }
  return result;
}

}  // namespace

std::string SystemText(unsigned long code) { return SystemTextUtf8(static_cast<DWORD>(code)); }

MachineFacts PlatformMachine() {
  MachineFacts m;
  m.printers = Printers;
  m.default_printer = DefaultPrinter;
  m.papers = Papers;
  m.file = File;
  return m;
}

bool ReadAddressFile(const std::string& name, std::string* bytes, std::string* why) {
  if (name == "-") return ReadAll(GetStdHandle(STD_INPUT_HANDLE), bytes, why);
  UniqueKernelHandle file(OpenForReadingUtf8(name));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    file.release();
    *why = "error " + std::to_string(error) + ": " + SystemText(error);
    return false;
  }
  return ReadAll(file.get(), bytes, why);
}

CallRunner WatchedCalls(const std::string& library_caption) {
  return [library_caption](const std::function<int()>& call, const WatchPolicy& policy, CallNotes* notes) {
    return RunWatched(call, policy, notes, library_caption);
  };
}

bool BrowserControlRegistered() {
  HKEY key = nullptr;
  const std::string path = std::string("CLSID\\") + kBrowserControlClass;
  const LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
  UniqueKey owner(result == ERROR_SUCCESS ? key : nullptr);
  return result != ERROR_FILE_NOT_FOUND;
}
