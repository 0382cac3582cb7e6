// Long use under Wine: `count` print requests of the real Korvel.dll in one
// host process, the stand-in control printing instantly, with the process's
// handle count, GDI and USER objects and private memory sampled as it goes.
//
//   korvel_soak_host.exe <count> <page> <printer> [sample every N requests]
//
// Prints a line per sample, then the growth from the first sample (taken
// after a warm-up) to the last, and whether the user's settings are as before.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

// psapi's record, declared here so the program needs nothing beyond kernel32.
struct MemoryCounters {
  DWORD cb;
  DWORD PageFaultCount;
  SIZE_T PeakWorkingSetSize;
  SIZE_T WorkingSetSize;
  SIZE_T QuotaPeakPagedPoolUsage;
  SIZE_T QuotaPagedPoolUsage;
  SIZE_T QuotaPeakNonPagedPoolUsage;
  SIZE_T QuotaNonPagedPoolUsage;
  SIZE_T PagefileUsage;
  SIZE_T PeakPagefileUsage;
  SIZE_T PrivateUsage;
};

// One entry of the system's handle table (information class 16).
struct HandleEntry {
  ULONG OwnerPid;
  BYTE ObjectType;
  BYTE HandleFlags;
  USHORT HandleValue;
  PVOID ObjectPointer;
  ULONG AccessMask;
};

// The handles this process holds, counted in the system's handle table:
// where GetProcessHandleCount answers 0 (as Wine's does), this still tells.
long HandlesInSystemTable() {
  using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<BYTE> buffer(1 << 16);
  for (int tries = 0; tries < 8; ++tries) {
    ULONG needed = 0;
    const LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) {
      const ULONG n = *reinterpret_cast<const ULONG*>(buffer.data());
      const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(void*));
      const size_t room = (buffer.size() - sizeof(void*)) / sizeof(HandleEntry);
      long mine = 0;
      for (ULONG i = 0; i < n && i < room; ++i)
        if (entries[i].OwnerPid == GetCurrentProcessId()) ++mine;
      return mine;
    }
    if (status != static_cast<LONG>(0xC0000004)) return -1;  // not "length mismatch"
    buffer.resize(needed > buffer.size() ? needed + 4096 : buffer.size() * 2);
  }
  return -1;
}

// Committed private memory, from the address space itself.
long PrivateCommittedKb() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (BYTE* at = nullptr; VirtualQuery(at, &m, sizeof m) == sizeof m;) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += m.RegionSize;
    BYTE* next = static_cast<BYTE*>(m.BaseAddress) + m.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return static_cast<long>(total / 1024);
}

struct Sample {
  int requests;
  long handles;  // -1: the platform cannot tell
  long table_handles;
  long committed_kb;
  long gdi, user;
  long private_kb, working_kb;
};

Sample Take(int requests) {
  Sample s{requests, -1, -1, -1, -1, -1, -1, -1};
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  using HandleCountFn = BOOL(WINAPI*)(HANDLE, PDWORD);
  using MemoryFn = BOOL(WINAPI*)(HANDLE, MemoryCounters*, DWORD);
  auto handle_count = reinterpret_cast<HandleCountFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcessHandleCount")));
  auto memory = reinterpret_cast<MemoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "K32GetProcessMemoryInfo")));
  s.table_handles = HandlesInSystemTable();
  s.committed_kb = PrivateCommittedKb();
  DWORD n = 0;
  if (handle_count && handle_count(GetCurrentProcess(), &n)) s.handles = static_cast<long>(n);
  s.gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  s.user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  MemoryCounters m = {};
  m.cb = sizeof m;
  if (memory && memory(GetCurrentProcess(), &m, sizeof m)) {
    s.private_kb = static_cast<long>(m.PrivateUsage / 1024);
    s.working_kb = static_cast<long>(m.WorkingSetSize / 1024);
  }
  return s;
}

void Print(const char* what, const Sample& s) {
  std::printf("%s requests=%d handles=%ld table_handles=%ld gdi=%ld user=%ld private_kb=%ld "
              "committed_private_kb=%ld working_kb=%ld\n",
              what, s.requests, s.handles, s.table_handles, s.gdi, s.user, s.private_kb,
              s.committed_kb, s.working_kb);
  std::fflush(stdout);
}

// The platform calls of one request's printer work, without the library:
// the default printer switched to `printer` and back, and its orientation
// and paper merged by the driver and set, then set back.
void PrinterWorkAlone(const std::string& printer, const std::string& previous) {
  for (int step = 0; step < 2; ++step) {
    const std::string& name = step == 0 ? printer : previous;
    HANDLE h = nullptr;
    if (OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr)) {
      DWORD needed = 0;
      GetPrinterA(h, 2, nullptr, 0, &needed);
      HGLOBAL block = needed ? GlobalAlloc(GPTR, needed) : nullptr;
      auto* info = static_cast<PRINTER_INFO_2A*>(block);
      if (info && GetPrinterA(h, 2, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
        const std::string entry = name + "," + info->pDriverName + "," + info->pPortName;
        WriteProfileStringA("windows", "device", entry.c_str());
        SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0,
                            reinterpret_cast<LPARAM>("windows"), SMTO_NORMAL, 1000, nullptr);
      }
      if (block) GlobalFree(block);
      ClosePrinter(h);
    }
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, nullptr)) continue;
    DWORD needed = 0;
    GetPrinterA(h, 2, nullptr, 0, &needed);
    HGLOBAL block = needed ? GlobalAlloc(GPTR, needed) : nullptr;
    auto* info = static_cast<PRINTER_INFO_2A*>(block);
    if (info && GetPrinterA(h, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
        info->pDevMode) {
      DEVMODEA* dm = info->pDevMode;
      dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
      dm->dmOrientation = step == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      dm->dmPaperSize = step == 0 ? DMPAPER_A4 : DMPAPER_LETTER;
      info->pSecurityDescriptor = nullptr;
      if (DocumentPropertiesA(nullptr, h, const_cast<char*>(printer.c_str()), dm, dm,
                              DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK &&
          SetPrinterA(h, 2, reinterpret_cast<LPBYTE>(info), 0))
        SendMessageTimeoutA(HWND_BROADCAST, WM_DEVMODECHANGE, 0,
                            reinterpret_cast<LPARAM>(printer.c_str()), SMTO_NORMAL, 1000, nullptr);
    }
    if (block) GlobalFree(block);
    ClosePrinter(h);
  }
}

std::string g_printer, g_previous;
int WINAPI PrinterWorkAsRequest(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR) {
  PrinterWorkAlone(g_printer, g_previous);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::printf("usage: korvel_soak_host <count> <page> <printer> [sample every]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const std::string page = argv[2], printer = argv[3];
  const int every = argc > 4 ? std::atoi(argv[4]) : 50;
  if (!reliability::ArrangeUser()) {
    std::printf("the stand-in could not be registered\n");
    return 1;
  }
  // SOAK_IE_VERSION=5.5 leaves out the printer work of each request (at
  // exactly 5.5 the library changes no default printer and no device mode),
  // to tell the growth of that part from the rest.
  char version[32] = {0};
  if (GetEnvironmentVariableA("SOAK_IE_VERSION", version, sizeof version) > 0)
    reliability::WriteValue(HKEY_LOCAL_MACHINE, reliability::kVersionKey, "IE", version);
  const reliability::UserState before = reliability::UserState::Read();
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print || count <= 0 || every <= 0) {
    std::printf("Korvel.dll's KorvelExecWBPrint could not be loaded\n");
    return 1;
  }
  // SOAK_PLATFORM_ONLY=1: each "request" is only the platform calls of the
  // printer work, made here without the library, for comparison.
  char platform_only[8] = {0};
  if (GetEnvironmentVariableA("SOAK_PLATFORM_ONLY", platform_only, sizeof platform_only) > 0 &&
      platform_only[0] == '1') {
    g_printer = printer;
    g_previous = wtest::PrinterA();
    print = PrinterWorkAsRequest;
  }
  // A warm-up, so the first sample sees the control's and the spooler's
  // one-time allocations already made.
  const int warm_up = 20;
  int failures = 0;
  for (int i = 0; i < warm_up; ++i)
    if (print(page.c_str(), 0, "75|75|75|75", "Soak &p", "Soak footer", "A4", 2, 1, printer.c_str()) != 1)
      ++failures;
  const DWORD start = GetTickCount();
  std::vector<Sample> samples = {Take(0)};
  Print("sample", samples.back());
  for (int i = 1; i <= count; ++i) {
    if (print(page.c_str(), 0, "75|75|75|75", "Soak &p", "Soak footer", "A4", 2, 1, printer.c_str()) != 1)
      ++failures;
    if (i % every == 0 || i == count) {
      samples.push_back(Take(i));
      Print("sample", samples.back());
    }
  }
  const DWORD elapsed = GetTickCount() - start;
  const Sample& first = samples.front();
  const Sample& last = samples.back();
  std::printf("growth requests=%d handles=%+ld table_handles=%+ld gdi=%+ld user=%+ld "
              "private_kb=%+ld committed_private_kb=%+ld working_kb=%+ld\n",
              count, last.handles - first.handles, last.table_handles - first.table_handles,
              last.gdi - first.gdi, last.user - first.user, last.private_kb - first.private_kb,
              last.committed_kb - first.committed_kb, last.working_kb - first.working_kb);
  // The same over the second half alone, where one-time growth is behind us.
  const Sample& mid = samples[samples.size() / 2];
  std::printf("growth-second-half requests=%d table_handles=%+ld committed_private_kb=%+ld "
              "working_kb=%+ld\n",
              last.requests - mid.requests, last.table_handles - mid.table_handles,
              last.committed_kb - mid.committed_kb, last.working_kb - mid.working_kb);
  std::printf("failures=%d ms_per_request=%.1f\n", failures,
              count ? static_cast<double>(elapsed) / count : 0.0);
  const bool same = reliability::UserState::Read().Lines() == before.Lines();
  std::printf("user-settings=%s\n", same ? "as-before" : "CHANGED");
  return failures == 0 && same ? 0 : 1;
}
