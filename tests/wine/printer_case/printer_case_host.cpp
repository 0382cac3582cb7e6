// Printer B named in other letter cases through the real Korvel.dll: the
// spooler opens a printer in any case, so every spelling is the one printer
// and must meet the one record of its defaults in the library's journal.
//
//   printer_case_host.exe arrange            the user's settings (reliability's), both
//                                            printers portrait A4, A the default
//   printer_case_host.exe report             the settings as they are now, and the journal's records
//   printer_case_host.exe request NAME ORIENTATION PAPER [--refuse]
//                                            a print on B named NAME whose page never
//                                            completes: the script kills it
//   printer_case_host.exe print NAME ORIENTATION PAPER [--refuse]
//                                            a print on B named NAME that completes, then `report`
//   printer_case_host.exe query [--refuse]   a new process's first call of the library
//                                            (KorvelGetCopies), then `report`
//
// Papers stay A4 where a printer holds them: under Wine a process's first
// DocumentPropertiesA of a printer stores the driver's paper (A4) as the
// printer's own.
//   printer_case_host.exe hold               keeps the prefix's session alive
//
// --refuse: for this process the library may not change printer B's
// defaults, as a user without the right to is refused: its calls of
// SetPrinterA/W on a handle of B fail with ERROR_ACCESS_DENIED. Wine checks
// no printer rights (and with the printer's registry key made read-only its
// SetPrinter reports success having stored nothing), so the library's imports
// and the Unicode functions it finds by name are pointed at functions of this
// program. Each refusal is counted and reported ("refused=N").
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/harness/import_patch.h"
#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using CountFn = int(WINAPI*)();

// ---- printer B refused ----

std::set<HANDLE> g_handles_of_b;
int g_refused = 0;
decltype(&OpenPrinterA) g_open_a = nullptr;
decltype(&OpenPrinterW) g_open_w = nullptr;
decltype(&SetPrinterA) g_set_a = nullptr;
decltype(&SetPrinterW) g_set_w = nullptr;
decltype(&ClosePrinter) g_close = nullptr;
decltype(&GetProcAddress) g_get_proc = nullptr;

bool IsB(const char* name) { return name && lstrcmpiA(name, wtest::PrinterB().c_str()) == 0; }
bool IsB(const wchar_t* name) {
  if (!name) return false;
  char narrow[1024] = {0};
  WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
  return IsB(narrow);
}

BOOL WINAPI OpenA(LPSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
  const BOOL opened = g_open_a(name, printer, defaults);
  if (opened && printer && IsB(name)) g_handles_of_b.insert(*printer);
  return opened;
}
BOOL WINAPI OpenW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  const BOOL opened = g_open_w(name, printer, defaults);
  if (opened && printer && IsB(name)) g_handles_of_b.insert(*printer);
  return opened;
}
// The levels that change a printer's defaults: its information with the
// device mode, the global and the per-user device mode.
bool Refuse(HANDLE printer, DWORD level) {
  if (!g_handles_of_b.count(printer) || (level != 2 && level != 8 && level != 9)) return false;
  ++g_refused;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}
BOOL WINAPI SetA(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return Refuse(printer, level) ? FALSE : g_set_a(printer, level, info, command);
}
BOOL WINAPI SetW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return Refuse(printer, level) ? FALSE : g_set_w(printer, level, info, command);
}
BOOL WINAPI Close(HANDLE printer) {
  g_handles_of_b.erase(printer);
  return g_close(printer);
}
FARPROC WINAPI FindFunction(HMODULE module, LPCSTR name) {
  FARPROC found = g_get_proc(module, name);
  if (!found || (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0) return found;
  if (std::strcmp(name, "OpenPrinterW") == 0) {
    g_open_w = reinterpret_cast<decltype(g_open_w)>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&OpenW));
  }
  if (std::strcmp(name, "SetPrinterW") == 0) {
    g_set_w = reinterpret_cast<decltype(g_set_w)>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SetW));
  }
  return found;
}

std::vector<std::unique_ptr<wtest::ImportPatch>> g_patches;

// Points the library's imports at the functions above; false when it
// imports neither way of setting a printer's defaults by name.
bool RefusePrinterB(HMODULE korvel) {
  g_open_a = &OpenPrinterA;
  g_set_a = &SetPrinterA;
  g_close = &ClosePrinter;
  g_get_proc = &GetProcAddress;
  const struct {
    const char* dll;
    const char* name;
    const void* replacement;
  } patches[] = {{"winspool.drv", "OpenPrinterA", reinterpret_cast<const void*>(&OpenA)},
                 {"winspool.drv", "SetPrinterA", reinterpret_cast<const void*>(&SetA)},
                 {"winspool.drv", "ClosePrinter", reinterpret_cast<const void*>(&Close)},
                 {"kernel32.dll", "GetProcAddress", reinterpret_cast<const void*>(&FindFunction)}};
  for (const auto& p : patches) g_patches.emplace_back(new wtest::ImportPatch(korvel, p.dll, p.name, p.replacement));
  // The close and the search by name are needed whichever way it sets them.
  return g_patches[2]->ok() && g_patches[3]->ok();
}

// ---- the settings ----

std::vector<std::string> JournalRecords() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, reliability::kJournalKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD size = sizeof name;
    if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(key);
  return names;
}

void Report() {
  for (const std::string& line : reliability::UserState::Read().Lines()) std::printf("state %s\n", line.c_str());
  for (const std::string& name : JournalRecords()) std::printf("journal-value %s\n", name.c_str());
  std::fflush(stdout);
}

HMODULE LoadKorvel(bool refuse) {
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  if (!korvel) {
    std::printf("Korvel.dll could not be loaded (%lu)\n", GetLastError());
    return nullptr;
  }
  if (refuse && !RefusePrinterB(korvel)) {
    std::printf("the library's printer calls could not be reached\n");
    return nullptr;
  }
  return korvel;
}

int Print(const std::string& name, const std::string& orientation, const std::string& paper, bool refuse,
          bool held) {
  HMODULE korvel = LoadKorvel(refuse);
  auto print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print) return 1;
  SetEnvironmentVariableA("STANDIN_INSTANT", "1");
  // Held: the document completes ten minutes after the navigation.
  if (held) SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  std::printf("request-started\n");
  std::fflush(stdout);
  const int result = print("about:blank", 0, "100|100|100|100", "request header", "request footer", paper.c_str(),
                           std::atoi(orientation.c_str()), 1, name.c_str());
  std::printf("request-ended result=%d refused=%d\n", result, g_refused);
  Report();
  return result == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string name = argc > 2 ? argv[2] : "";
  bool refuse = false;
  for (int i = 2; i < argc; ++i) refuse = refuse || std::strcmp(argv[i], "--refuse") == 0;
  int rc = 2;
  if (mode == "arrange") {
    rc = reliability::ArrangeUser() &&
                 reliability::SetDefaultsOf(wtest::PrinterA(), DMORIENT_PORTRAIT, DMPAPER_A4) &&
                 reliability::SetDefaultsOf(wtest::PrinterB(), DMORIENT_PORTRAIT, DMPAPER_A4)
             ? 0
             : 1;
    if (rc) std::printf("the stand-in could not be registered\n");
    Report();
  } else if (mode == "report") {
    Report();
    rc = 0;
  } else if ((mode == "request" || mode == "print") && argc >= 5) {
    rc = Print(name, argv[3], argv[4], refuse, mode == "request");
  } else if (mode == "query") {
    auto copies = wtest::GetExport<CountFn>(LoadKorvel(refuse), "KorvelGetCopies");
    rc = copies && copies() > 0 ? 0 : 1;
    std::printf("query %s refused=%d\n", rc ? "failed" : "answered", g_refused);
    Report();
  } else if (mode == "hold") {
    rc = wtest::HoldSession();
  } else {
    std::printf("usage: printer_case_host arrange|report|request NAME ORIENTATION PAPER [--refuse]|"
                "print NAME ORIENTATION PAPER [--refuse]|query [--refuse]|hold\n");
  }
  std::fflush(stdout);
  return rc;
}
