// Long use in one process against the simulation: many print and preview
// requests, then many settings queries, with the library loaded once. Reports
// what the simulated machine still holds, whether the user's settings are as
// they were, and how the process's memory grew.
//
//   native_soak [requests] [queries]     (default 10000 each)
//
// Exit code 0 when nothing is left held and nothing was lost.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/settings/process_state.h"
#include "print_library/exports/page_setup_export.h"
#include "print_library/exports/print_exports.h"
#include "print_library/exports/query_exports.h"

namespace {

// Main fills this key with the user's own values before the run, and UserSettings reads it back,
// so both must name the same path.
const char kPageSetup[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";

// Takes the figure from the VmRSS line of the kernel's status text: strtol starts after the six
// characters of the label, skips the blanks and stops at the unit, so "VmRSS:   5120 kB" gives
// 5120. Gives -1 when the file or the line is absent.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// A printer is entered twice, in the simulated spooler with its defaults and in the "devices"
// profile section as driver and port, such as "winspool,LPT1:".
void AddPrinter(const char* name, short paper, short orientation, const char* port) {
  sim::spool::PrinterSpec wanted;
  wanted.name = name;
  wanted.paper_size = paper;
  wanted.orientation = orientation;
  sim::spool::AddPrinter(wanted);
  sim::profile::Set("devices", name, std::string("winspool,") + port);
}

// Flattens the settings a request might disturb into one string, so a single comparison finds any
// difference. The printers named here must be those main adds; as main sets them up, Laser
// contributes "1/1;" (portrait, Letter) and Office "2/9;" (landscape, A4).
std::string UserSettings() {
  std::string s;
  for (const std::string& n : sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetup))
    s += n + "=" + sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetup, n) + ";";
  s += sim::profile::Get("windows", "device") + ";";
  for (const char* p : {"Laser", "Office"}) {
    DEVMODEA dm = sim::spool::DefaultDevMode(p);
    s += std::to_string(dm.dmOrientation) + "/" + std::to_string(dm.dmPaperSize) + ";";
  }
  return s;
}

struct Phase {
  const char* name;
  int count;
  long rss_start_kb = 0, rss_end_kb = 0, rss_max_kb = 0;
  double seconds = 0;
  // Counts the calls that gave exactly 1; any other result is left out.
  int ones = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int queries = argc > 2 ? std::atoi(argv[2]) : 10000;

  sim::Reset();
  ResetProcessState();
  sim::reg::SetText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer\\Version Vector",
                    "IE", "6.0");
  AddPrinter("Laser", DMPAPER_LETTER, DMORIENT_PORTRAIT, "LPT1:");
  AddPrinter("Office", DMPAPER_A4, DMORIENT_LANDSCAPE, "Ne01:");
  sim::profile::Set("windows", "device", "Laser,Sim Driver,LPT1:");
  // Texts such as "user header" match nothing the requests pass, so a request's value left behind
  // shows up in the comparison.
  for (const char* n : {"header", "footer", "margin_left", "margin_right", "margin_top",
                        "margin_bottom", "orientation", "paper_size", "printer"})
    sim::reg::SetText(HKEY_CURRENT_USER, kPageSetup, n, std::string("user ") + n);
  // Taken after all the setup and before the first call, so any later difference comes from the
  // calls.
  const std::string before = UserSettings();

  std::vector<Phase> phases = {{"requests", requests}, {"queries", queries}};
  char buffer[4096];
  for (Phase& phase : phases) {
    const bool is_requests = &phase == &phases[0];
    phase.rss_start_kb = phase.rss_max_kb = ResidentKb();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < phase.count; ++i) {
      int r = 0;
      if (is_requests) {
        // Four kinds of request in turn, 2500 of each in the default run. Two name Office while
        // the default printer is Laser.
        switch (i % 4) {
          case 0: r = KorvelExecWBPrint("http://host/a.html", 0, "50|50|75|75", "h &p", "f &d", "A4", 2, 2, "Office"); break;
          case 1: r = KorvelExecWBPreview("http://host/b.html", "", "h", "", "Legal", 1, ""); break;
          case 2: r = KorvelExecWBPrintList("http://a/;http://b/", 0, "", "list", "", "", 1, 1, "Office"); break;
          case 3: r = KorvelExecWBPreviewList("http://c/ http://d/", "10|10|10|10", "", "", "A5", 2, "Laser"); break;
        }
      } else {
        // A fresh load now and then, so the queries fetch as well as remember.
        if (i % 100 == 0) ResetProcessState();
        switch (i % 6) {
          case 0: r = KorvelGetMargins(1 + i % 3, buffer); break;
          case 1: r = KorvelGetPaperSize(1 + i % 3, buffer); break;
          case 2: r = KorvelGetPaperName(buffer); break;
          // Orientation and copies come back as numbers, so non-zero is turned into 1 to be
          // counted like the other results.
          case 3: r = KorvelGetOrientation() != 0; break;
          case 4: r = KorvelGetCopies() != 0; break;
          case 5: r = KorvelGetPrinterName(buffer); break;
        }
      }
      phase.ones += r == 1;
      // The call log is the simulation's record for tests, not the process's state.
      if (i % 100 == 99) {
        // Cleared before the reading, so the log does not pile up over the run and pass for growth
        // of the library.
        sim::ClearCalls();
        const long rss = ResidentKb();
        if (rss > phase.rss_max_kb) phase.rss_max_kb = rss;
      }
    }
    // Includes the state resets and the memory sampling, so the time per call printed below does
    // too.
    phase.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    phase.rss_end_kb = ResidentKb();
  }

  const std::string leaks = sim::Leaks();
  const bool settings_back = UserSettings() == before;
  for (const Phase& p : phases)
    std::printf("%-8s %6d calls, %6d gave 1, %.1f us each, resident %ld kB -> %ld kB (max %ld kB)\n",
                p.name, p.count, p.ones, p.count ? p.seconds * 1e6 / p.count : 0.0,
                p.rss_start_kb, p.rss_end_kb, p.rss_max_kb);
  std::printf("simulation logs: %zu prints, %zu navigations\n", sim::browser::Execs().size(),
              sim::browser::Navigations().size());
  std::printf("still held: %s\n", leaks.empty() ? "nothing" : leaks.c_str());
  std::printf("browser objects alive: %d, strings alive: %d\n", sim::browser::LiveObjects(),
              sim::ole::LiveStrings());
  std::printf("user's settings after the run: %s\n", settings_back ? "as before" : "CHANGED");
  // Only these four conditions decide the exit code. The memory growth and the number of calls
  // that gave 1 are just printed, and have to be judged from the output.
  return leaks.empty() && settings_back && sim::browser::LiveObjects() == 0 &&
                 sim::ole::LiveStrings() == 0
             ? 0
             : 1;
}
