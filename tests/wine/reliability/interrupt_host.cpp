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
//   korvel_interrupt_host.exe restore     puts the user's settings back
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

void PrintState(const char* what) {
  for (const std::string& line : reliability::UserState::Read().Lines())
    std::printf("%s %s\n", what, line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "arrange" || mode == "restore") {
    if (!reliability::ArrangeUser()) {
      std::printf("the stand-in could not be registered\n");
      return 1;
    }
    PrintState(mode == "arrange" ? "before" : "restored");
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
  if (mode != "request") {
    std::printf("usage: korvel_interrupt_host arrange|request|report|restore\n");
    return 2;
  }
  // The document completes ten minutes after the navigation: the request is
  // held with its settings applied until the host is killed.
  SetEnvironmentVariableA("STANDIN_INSTANT", "1");
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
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
