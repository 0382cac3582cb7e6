// A request of the real Korvel.dll cut short: the host is killed while the
// stand-in control holds the request (its document completes only after a
// long delay), and a later run reports what the request left changed.
//
//   korvel_interrupt_host.exe hold        sleeps, keeping the session alive
//   korvel_interrupt_host.exe arrange     the user's settings; prints them
//   korvel_interrupt_host.exe request     one print request on printer B,
//                                         landscape A4, that never completes
//   korvel_interrupt_host.exe switch      makes printer B the default, as the
//                                         library does, and nothing else
//   korvel_interrupt_host.exe report      the settings as they are now
//   korvel_interrupt_host.exe query       one query of the library (a new
//                                         process's first export call), then
//                                         the settings as they are now
//   korvel_interrupt_host.exe restore     puts the user's settings back
//   korvel_interrupt_host.exe arrange-other   as arrange, with a default-printer
//                                         entry as another program wrote it
//   korvel_interrupt_host.exe print A|B PAGE PAPER ORIENTATION MARGINS HEADER FOOTER [SEND_MS]
//                                         one print request with real pages; with
//                                         SEND_MS, another thread sends the host's
//                                         window a message that many ms after the
//                                         request started and reports the answer
//   korvel_interrupt_host.exe preview A|B PAGE PAPER ORIENTATION MARGINS HEADER FOOTER
//                                         one preview request; another thread plays
//                                         the user, reports the header the preview
//                                         shows and closes it
//
// With HOST_APARTMENT=multithreaded in the environment, the host's thread
// enters the multithreaded apartment first (as a .NET console program
// without [STAThread] does), and for print and preview its window is shown
// and active: another thread reports whether the library's dialog is owned
// by it and whether it is disabled meanwhile.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using PreviewFn = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, LPCSTR);
using NameFn = int(WINAPI*)(LPSTR);

bool Multithreaded() {
  char value[32] = {0};
  return GetEnvironmentVariableA("HOST_APARTMENT", value, sizeof value) && std::strcmp(value, "multithreaded") == 0;
}

// Enters the multithreaded apartment where the environment asks for it.
void EnterApartment() {
  if (!Multithreaded()) return;
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::printf("apartment=multithreaded hr=0x%08lx\n", static_cast<unsigned long>(hr));
  std::fflush(stdout);
}

const UINT kPing = WM_APP + 1;
const LRESULT kPong = 0x4B4F;

LRESULT CALLBACK HostWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kPing) return kPong;
  return DefWindowProcA(wnd, msg, wp, lp);
}

// The host's own window, answering kPing.
HWND MakeHostWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HostWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "KorvelTestHostWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "Korvel test host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

struct Ping {
  HWND window;
  DWORD after_ms;
  DWORD answered_at = 0;
  bool answered = false;
};

DWORD WINAPI SendPing(LPVOID context) {
  Ping* p = static_cast<Ping*>(context);
  Sleep(p->after_ms);
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(p->window, kPing, 0, 0, SMTO_NORMAL, 5000, &result) && result == kPong) {
    p->answered = true;
    p->answered_at = GetTickCount();
  }
  return 0;
}

// Watches the library's dialog while a request runs: its owner, the host's
// window disabled meanwhile; for a preview, the header the browser has and
// the preview closed as a user closes it.
struct Watch {
  HWND host;
  bool preview;
  DWORD thread = GetCurrentThreadId();  // the host's own
  bool seen = false, owned_by_host = false, host_disabled = false, other_thread = false;
  bool closed = false;
  std::string header;
};

DWORD WINAPI WatchRequest(LPVOID context) {
  Watch* w = static_cast<Watch*>(context);
  for (int i = 0; i < 300 && !(w->seen && (!w->preview || w->closed)); ++i) {
    Sleep(100);
    HWND dialog = FindWindowA(nullptr, "Web Browser");
    if (!dialog) continue;
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(dialog, &pid);
    if (pid != GetCurrentProcessId()) continue;
    if (!w->seen) {
      w->seen = true;
      w->owned_by_host = GetWindow(dialog, GW_OWNER) == w->host;
      w->host_disabled = !IsWindowEnabled(w->host);
      w->other_thread = thread != w->thread;
    }
    if (!w->preview) continue;
    HWND preview = FindWindowA(nullptr, "Stand-In Print Preview");
    if (!preview) continue;
    w->header = reliability::RawValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, "header");
    PostMessageA(preview, WM_CLOSE, 0, 0);
    w->closed = true;
  }
  return 0;
}

int RequestMode(int argc, char** argv, bool preview) {
  if (argc < 9) {
    std::printf("usage: korvel_interrupt_host print|preview A|B PAGE PAPER ORIENTATION MARGINS HEADER FOOTER [SEND_MS]\n");
    return 2;
  }
  const std::string printer = std::string(argv[2]) == "A" ? wtest::PrinterA() : wtest::PrinterB();
  SetEnvironmentVariableA("STANDIN_INSTANT", "0");
  EnterApartment();
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  PreviewFn preview_fn = wtest::GetExport<PreviewFn>(korvel, "KorvelExecWBPreview");
  if (!print || !preview_fn) {
    std::printf("Korvel.dll's KorvelExecWBPrint or KorvelExecWBPreview could not be loaded\n");
    return 1;
  }
  Ping ping{MakeHostWindow(), argc > 9 ? static_cast<DWORD>(std::atoi(argv[9])) : 0};
  HANDLE sender = nullptr, watcher = nullptr;
  Watch watch{ping.window, preview};
  if (Multithreaded() || preview) {
    // The host's window is the active one the library's dialog is owned by.
    ShowWindow(ping.window, SW_SHOW);
    SetForegroundWindow(ping.window);
    SetActiveWindow(ping.window);
    watcher = CreateThread(nullptr, 0, WatchRequest, &watch, 0, nullptr);
  }
  std::printf("%s-started tick=%lu\n", preview ? "preview" : "print", GetTickCount());
  std::fflush(stdout);
  if (ping.after_ms) sender = CreateThread(nullptr, 0, SendPing, &ping, 0, nullptr);
  const int result = preview ? preview_fn(argv[3], argv[6], argv[7], argv[8], argv[4], std::atoi(argv[5]),
                                          printer.c_str())
                             : print(argv[3], 0, argv[6], argv[7], argv[8], argv[4], std::atoi(argv[5]), 1,
                                     printer.c_str());
  std::printf("%s-returned tick=%lu result=%d\n", preview ? "preview" : "print", GetTickCount(), result);
  if (sender) {
    WaitForSingleObject(sender, 10000);
    CloseHandle(sender);
    std::printf("answered=%s tick=%lu\n", ping.answered ? "yes" : "no", ping.answered_at);
  }
  if (watcher) {
    WaitForSingleObject(watcher, 35000);
    CloseHandle(watcher);
    std::printf("dialog seen=%s owned-by-host=%s host-disabled=%s other-thread=%s host-enabled-after=%s\n",
                watch.seen ? "yes" : "no", watch.owned_by_host ? "yes" : "no", watch.host_disabled ? "yes" : "no",
                watch.other_thread ? "yes" : "no", IsWindowEnabled(ping.window) ? "yes" : "no");
    if (preview) std::printf("preview closed=%s header=%s\n", watch.closed ? "yes" : "no", watch.header.c_str());
  }
  if (ping.window) DestroyWindow(ping.window);
  std::fflush(stdout);
  return result == 1 ? 0 : 1;
}

void PrintState(const char* what) {
  for (const std::string& line : reliability::UserState::Read().Lines())
    std::printf("%s %s\n", what, line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "arrange" || mode == "arrange-other" || mode == "restore") {
    // Another program's entry for printer A: its own driver and port texts.
    const std::string other = wtest::PrinterA() + ",Another Program's Driver,Its Port:";
    if (!reliability::ArrangeUser(mode == "arrange-other" ? other.c_str() : nullptr)) {
      std::printf("the stand-in could not be registered\n");
      return 1;
    }
    PrintState(mode == "restore" ? "restored" : "before");
    return 0;
  }
  if (mode == "hold") {
    // Keeps the prefix's Windows session alive across the other runs, so a
    // program's start does not reload the printers and their default.
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(300000);
    return 0;
  }
  if (mode == "switch") {
    // What the library does to make printer B the default, and nothing else.
    const std::string entry = wtest::PrinterB() + ",winspool,CUPS:" + wtest::PrinterB();
    WriteProfileStringA("windows", "device", entry.c_str());
    PrintState("switched");
    return 0;
  }
  if (mode == "report") {
    PrintState("after");
    return 0;
  }
  if (mode == "query") {
    HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
    NameFn name = wtest::GetExport<NameFn>(korvel, "KorvelGetPrinterName");
    char buffer[1024] = {0};
    if (!name || name(buffer) != 1) {
      std::printf("KorvelGetPrinterName failed\n");
      return 1;
    }
    PrintState("after");
    return 0;
  }
  if (mode == "print" || mode == "preview") return RequestMode(argc, argv, mode == "preview");
  if (mode != "request") {
    std::printf("usage: korvel_interrupt_host arrange|request|report|restore\n");
    return 2;
  }
  // The document completes ten minutes after the navigation: the request is
  // held with its settings applied until the host is killed.
  SetEnvironmentVariableA("STANDIN_INSTANT", "1");
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  EnterApartment();
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print) {
    std::printf("Korvel.dll's KorvelExecWBPrint could not be loaded\n");
    return 1;
  }
  std::printf("request-started\n");
  std::fflush(stdout);
  const int result = print("about:blank", 0, "100|100|100|100", "request header", "request footer",
                           "A4", 2, 1, wtest::PrinterB().c_str());
  std::printf("request-ended result=%d\n", result);
  return 0;
}
