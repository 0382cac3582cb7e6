// The library half of the print benchmark: times `count` requests of
// KorvelExecWBPrint under Wine with the stand-in control printing instantly
// (or, with "real", rendering and spooling each page), then `count` queries.
// Each request prints on <printer> with A4 landscape, or, with "unchanged",
// on the default printer with the paper and orientation it already has (so
// it needs to change neither).
//
//   korvel_print_bench.exe <count> <page> <printer> [real] [unchanged]
//
// Prints lines of figures in the form of the stand-in host's --bench:
//   library requests=N failures=N median_ms=... p10_ms=... p90_ms=... min_ms=... max_ms=...
//   query requests=N failures=N median_ms=... (KorvelGetOrientation)
//   guard requests=N failures=N median_ms=... (this build's lock and journal alone, as
//                                              a request on these settings takes them)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "print_library/settings/key_walk.h"
#include "print_library/request/journal.h"
#include "print_library/request/recovery.h"
#include "print_library/request/lock.h"
#include "tests/wine/harness/host_util.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);

void SetText(HKEY root, const char* path, const char* name, const char* text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(key);
}

// One line of figures, and every sample in the order taken.
void Report(const char* half, const std::vector<double>& samples, int failures) {
  std::vector<double> times = samples;
  std::sort(times.begin(), times.end());
  auto at = [&times](double q) { return times[static_cast<size_t>(q * (times.size() - 1) + 0.5)]; };
  std::printf("%s requests=%zu failures=%d median_ms=%.3f p10_ms=%.3f p90_ms=%.3f min_ms=%.3f max_ms=%.3f samples_ms=",
              half, times.size(), failures, at(0.5), at(0.1), at(0.9), times.front(), times.back());
  for (size_t i = 0; i < samples.size(); ++i) std::printf("%s%.3f", i ? "," : "", samples[i]);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::printf("usage: korvel_print_bench <count> <page> <printer> [real] [unchanged]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const std::string page = argv[2], printer = argv[3];
  bool real = false, unchanged = false;
  for (int i = 4; i < argc; ++i) {
    real = real || std::string(argv[i]) == "real";
    unchanged = unchanged || std::string(argv[i]) == "unchanged";
  }
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) {
    std::printf("the stand-in could not be registered\n");
    return 1;
  }
  SetText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector", "IE", "6.0000");
  // As the direct half runs it: instant prints, a log written.
  char temp[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, temp);
  const std::string log = std::string(temp) + "korvel_bench_standin.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("STANDIN_INSTANT", real ? "0" : "1");
  // The user's own page setup, which each request replaces and puts back.
  const char* const kPageSetup = "Software\\Microsoft\\Internet Explorer\\PageSetup";
  for (const char* name : {"header", "footer", "margin_left", "margin_right", "margin_top", "margin_bottom"})
    SetText(HKEY_CURRENT_USER, kPageSetup, name, "0.500000");
  SetEnvironmentVariableA("STANDIN_LOG", log.c_str());
  SetEnvironmentVariableA("STANDIN_REFUSE", nullptr);

  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print || count <= 0) {
    std::printf("Korvel.dll's KorvelExecWBPrint could not be loaded\n");
    return 1;
  }
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  auto now_ms = [&freq] {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
  };
  // The request's paper, orientation and printer: A4 landscape on the printer
  // given, or what the default printer already has.
  std::string paper = "A4", request_printer = printer;
  int request_orientation = 2;
  if (unchanged) {
    auto paper_name = wtest::GetExport<int(WINAPI*)(LPSTR)>(korvel, "KorvelGetPaperName");
    auto current_orientation = wtest::GetExport<int(WINAPI*)()>(korvel, "KorvelGetOrientation");
    char name[256] = {0};
    if (!paper_name || !current_orientation || !paper_name(name)) {
      std::printf("the default printer's paper and orientation could not be read\n");
      return 1;
    }
    paper = name;
    request_orientation = current_orientation();
    request_printer.clear();
  }
  std::vector<double> times;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const double t0 = now_ms();
    if (print(page.c_str(), 0, "75|75|75|75", "Bench &p", "Bench footer", paper.c_str(), request_orientation, 1,
              request_printer.c_str()) != 1)
      ++failures;
    times.push_back(now_ms() - t0);
  }
  Report("library", times, failures);

  using OrientationFn = int(WINAPI*)();
  OrientationFn orientation = wtest::GetExport<OrientationFn>(korvel, "KorvelGetOrientation");
  std::vector<double> query_times;
  int query_failures = 0;
  for (int i = 0; orientation && i < count; ++i) {
    const double t0 = now_ms();
    if (orientation() == 0) ++query_failures;
    query_times.push_back(now_ms() - t0);
  }
  if (!query_times.empty()) Report("query", query_times, query_failures);

  // What the lock and the journal add to one request: the lock taken, the
  // journal looked for, written as this request writes it (six page-setup
  // values, the default printer, the printer's defaults), removed, the lock let go.
  std::vector<double> guard_times;
  int guard_failures = 0;
  char entry[1024] = {0};
  GetProfileStringA("windows", "device", "", entry, sizeof entry);
  const std::string former_entry = entry;
  for (int i = 0; i < count; ++i) {
    const double t0 = now_ms();
    {
      RequestSlot slot;
      RequestLock lock = RequestLock::Acquire(kRequestLockWaitMs);
      if (!slot.held() || !lock.held() || RecoverJournal() != JournalState::Clear) ++guard_failures;
      // Written whole and made durable, as a request writes it (six page-setup
      // values, the default printer, the printer's defaults), then removed
      // record by record and settled, as its end does.
      const RequestId id = NewRequestId();
      std::vector<SettingRecord> records;
      for (const char* name : {"header", "footer", "margin_left", "margin_right", "margin_top",
                               "margin_bottom"})
        records.push_back({SettingKind::PageSetupValue, name, id, false, RegistryData::Sz("0.500000"),
                           RegistryData::Sz("0.750000"), {}});
      records.push_back({SettingKind::DefaultPrinter, "", id, false, EntryValue(former_entry),
                         EntryValue(printer + ",winspool,LPT1:"), {}});
      records.push_back({SettingKind::PrinterDefaults, printer, id, false,
                         DefaultsValue(OrientationAndPaperFields(1, 1)), DefaultsValue(OrientationAndPaperFields(2, 9)),
                         {}});
      JournalKey journal;
      bool ok = JournalKey::Create(&journal) && journal.SetRunning(id);
      for (const SettingRecord& r : records) ok = ok && journal.Write(r);
      ok = ok && journal.Flush();
      journal.Close();
      if (JournalKey::Open(&journal) != JournalRead::Read) ok = false;
      for (const SettingRecord& r : records) ok = journal.Remove(r) && ok;
      ok = SettleJournal(&journal, ok) && ok;
      if (!ok) ++guard_failures;
    }
    guard_times.push_back(now_ms() - t0);
  }
  Report("guard", guard_times, guard_failures);
  return failures || query_failures || guard_failures ? 1 : 0;
}
