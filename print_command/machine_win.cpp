#include "print_command/machine_win.h"

#include <cstring>
#include <vector>

#include "platform/owners.h"
#include "platform/win.h"

namespace {

// The spooler's names of the printers at one level of information (4 on the
// NT family, 5 where 4 is not known).
bool EnumNames(DWORD level, std::vector<std::string>* names, DWORD* error) {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  std::vector<BYTE> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(0);
    if (EnumPrintersA(flags, nullptr, level, buffer.empty() ? nullptr : buffer.data(),
                      static_cast<DWORD>(buffer.size()), &needed, &count)) {
      for (DWORD i = 0; i < count; ++i) {
        const char* name = level == 4 ? reinterpret_cast<PRINTER_INFO_4A*>(buffer.data())[i].pPrinterName
                                      : reinterpret_cast<PRINTER_INFO_5A*>(buffer.data())[i].pPrinterName;
        if (name && *name) names->push_back(name);
      }
      return true;
    }
    *error = GetLastError();
    if (*error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.assign(needed, 0);  // a printer added meanwhile asks for more: try again
  }
  return false;
}

bool Printers(std::vector<std::string>* names, std::string* why) {
  DWORD error = 0;
  if (EnumNames(4, names, &error)) return true;
  names->clear();
  if (error == ERROR_INVALID_LEVEL && EnumNames(5, names, &error)) return true;
  *why = "error " + std::to_string(error) + ": " + SystemText(error);
  return false;
}

// As the library reads it: the profile's device entry up to its first comma.
std::string DefaultPrinter() {
  std::vector<char> entry(1024, '\0');
  GetProfileStringA("windows", "device", "", entry.data(), static_cast<DWORD>(entry.size()));
  std::string text(entry.data());
  return text.substr(0, text.find(','));
}

// A printer's level-2 information, or empty.
std::vector<BYTE> PrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed, 0);
  if (needed == 0 || !GetPrinterA(printer, 2, info.data(), needed, &needed)) info.clear();
  return info;
}

// The bytes of a device mode, public and private part.
std::vector<BYTE> DevModeBytes(const DEVMODEA* mode) {
  if (!mode) return {};
  const BYTE* start = reinterpret_cast<const BYTE*>(mode);
  return std::vector<BYTE>(start, start + mode->dmSize + mode->dmDriverExtra);
}

// Puts a printer's former default device mode back. Asking a driver for its
// papers must change nothing, but Wine's PostScript driver, loaded into a
// process, stores its own defaults as the printer's.
void PutDevModeBack(const std::string& name, std::vector<BYTE> former) {
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE raw = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &raw, &access)) return;
  UniquePrinter printer(raw);
  std::vector<BYTE> info = PrinterInfo2(printer.get());
  if (info.empty()) return;
  PRINTER_INFO_2A* two = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
  two->pDevMode = reinterpret_cast<DEVMODEA*>(former.data());
  two->pSecurityDescriptor = nullptr;  // left as it is
  SetPrinterA(printer.get(), 2, info.data(), 0);
}

PrinterPapers Papers(const std::string& name) {
  PrinterPapers papers;
  HANDLE raw = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &raw, nullptr)) return papers;
  UniquePrinter printer(raw);
  const std::vector<BYTE> info = PrinterInfo2(printer.get());
  if (info.empty()) return papers;
  const PRINTER_INFO_2A* two = reinterpret_cast<const PRINTER_INFO_2A*>(info.data());
  if (two->pDevMode && (two->pDevMode->dmFields & DM_PAPERSIZE)) papers.default_code = two->pDevMode->dmPaperSize;
  const std::vector<BYTE> former = DevModeBytes(two->pDevMode);
  const std::string port = two->pPortName ? two->pPortName : "";
  const int count = DeviceCapabilitiesA(name.c_str(), port.c_str(), DC_PAPERS, nullptr, nullptr);
  std::vector<WORD> codes(count > 0 && count <= 4096 ? static_cast<size_t>(count) + 1 : 0, 0);
  const int got = codes.empty() ? 0
                                : DeviceCapabilitiesA(name.c_str(), port.c_str(), DC_PAPERS,
                                                      reinterpret_cast<LPSTR>(codes.data()), nullptr);
  if (!former.empty()) {
    const std::vector<BYTE> now = PrinterInfo2(printer.get());
    const std::vector<BYTE> mode =
        now.empty() ? std::vector<BYTE>() : DevModeBytes(reinterpret_cast<const PRINTER_INFO_2A*>(now.data())->pDevMode);
    if (mode != former) PutDevModeBack(name, former);
  }
  if (got <= 0 || got > count) return papers;
  for (int i = 0; i < got; ++i) papers.codes.push_back(codes[static_cast<size_t>(i)]);
  papers.listed = true;
  return papers;
}

FileFacts File(const std::string& path) {
  FileFacts facts;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
        error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE) {
      facts.state = FileState::kMissing;
    } else {
      facts.state = FileState::kUnreadable;
      facts.why = "error " + std::to_string(error) + ": " + SystemText(error);
    }
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.state = FileState::kFolder;
    return facts;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    facts.state = FileState::kUnreadable;
    facts.why = "error " + std::to_string(error) + ": " + SystemText(error);
    return facts;
  }
  CloseHandle(file);
  return facts;
}

// Longest --from text taken: a list of addresses, not a document.
constexpr size_t kMaxAddressFile = 16u << 20;

bool ReadAll(HANDLE handle, std::string* text, std::string* why) {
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
    text->append(chunk.data(), got);
    if (text->size() > kMaxAddressFile) {
      *why = "larger than 16 MB";
      return false;
    }
  }
}

// The watch of one call: this thread's id, the call's end, its timeout, and
// what the watch met. Only the watch writes into it until it has ended.
struct Watch {
  DWORD thread = 0;
  HANDLE done = nullptr;
  DWORD timeout_ms = 0;  // 0: none
  const std::string* caption = nullptr;
  bool timed_out = false;
  bool saw_dialog = false;   // the request's dialog, or a box of the library, was met
  bool quit_posted = false;  // the call was told to give up its wait
  std::string message;
};

struct Found {
  const std::string* caption;
  std::vector<HWND> dialogs;
  HWND message_box = nullptr;
};

// A window's text, asked of the thread that owns it with a bound: that
// thread may be about to wait for the watch, and a plain GetWindowTextA
// would then never return.
std::string WindowText(HWND window) {
  std::vector<char> text(4096, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size() - 1, reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG | SMTO_BLOCK, 500, &copied))
    return "";
  return text.data();
}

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
    if (WaitForSingleObject(watch->done, 200) == WAIT_OBJECT_0) return 0;
    Found found = {watch->caption, {}, nullptr};
    EnumThreadWindows(watch->thread, CollectDialogs, reinterpret_cast<LPARAM>(&found));
    if (!found.dialogs.empty()) watch->saw_dialog = true;
    if (found.message_box && watch->message.empty())
      EnumChildWindows(found.message_box, LongestStatic, reinterpret_cast<LPARAM>(&watch->message));
    if (watch->timeout_ms != 0 && GetTickCount() - start >= watch->timeout_ms) {
      // The request's dialog ("Web Browser") and what it shows over itself:
      // told to close, again each round until the call has returned.
      watch->timed_out = true;
      for (HWND dialog : found.dialogs) PostMessageA(dialog, WM_CLOSE, 0, 0);
      // No dialog yet: the request is waiting for another program's request
      // to end (or has not reached its dialog), and a quit message ends that
      // wait at once, with nothing changed; a dialog that opens later ends
      // with it too.
      if (found.dialogs.empty() && !watch->quit_posted)
        watch->quit_posted = PostThreadMessageA(watch->thread, WM_QUIT, 0, 0) != 0;
    }
  }
}

int RunWatched(const std::function<int()>& call, int32_t timeout_seconds, CallNotes* notes,
               const std::string& caption) {
  Watch watch;
  watch.thread = GetCurrentThreadId();
  watch.timeout_ms = static_cast<DWORD>(timeout_seconds) * 1000u;
  watch.caption = &caption;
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
  if (watch.quit_posted) {
    // The quit was for this call alone: the next address's request must not meet it.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  notes->timed_out = watch.timed_out;
  notes->before_dialog = watch.timed_out && !watch.saw_dialog;
  notes->library_message = watch.message;
  if (result != 1 && error != 0) {
    notes->last_error = error;
    notes->last_error_text = SystemText(error);
  }
  return result;
}

}  // namespace

std::string SystemText(unsigned long code) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  UniqueLocal owner(static_cast<HLOCAL>(text));
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

MachineFacts PlatformMachine() {
  MachineFacts m;
  m.printers = Printers;
  m.default_printer = DefaultPrinter;
  m.papers = Papers;
  m.file = File;
  return m;
}

bool ReadAddressFile(const std::string& name, std::string* text, std::string* why) {
  if (name == "-") return ReadAll(GetStdHandle(STD_INPUT_HANDLE), text, why);
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *why = "error " + std::to_string(error) + ": " + SystemText(error);
    return false;
  }
  UniqueKernelHandle owner(file);
  return ReadAll(file, text, why);
}

CallRunner WatchedCalls(const std::string& library_caption) {
  return [library_caption](const std::function<int()>& call, int32_t timeout_seconds, CallNotes* notes) {
    return RunWatched(call, timeout_seconds, notes, library_caption);
  };
}
