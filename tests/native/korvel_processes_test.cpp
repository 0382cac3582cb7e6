// Two host processes printing at once. Each process has a library of its own:
// the library is loaded twice, from two copies of its file, so each copy has
// its own globals, and both run on the one simulated machine, one process at
// a time, the baton passing where a process blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/browser/browser_host_dialog.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

using PrintFn = int (*)(const char*, int, const char*, const char*, const char*, const char*, int,
                        int, const char*);
using QueryFn = int (*)(char*);

// One process's copy of the library.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& tag) {
    path_ = (std::filesystem::temp_directory_path() /
             ("korvel_" + tag + "_" + std::to_string(::getpid()) + ".so"))
                .string();
    std::filesystem::copy_file(KORVEL_MODULE_PATH, path_,
                               std::filesystem::copy_options::overwrite_existing);
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << dlerror();
  }
  ~LoadedLibrary() {
    if (handle_) dlclose(handle_);
    std::filesystem::remove(path_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <typename Fn>
  Fn Export(const char* name) const {
    return handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
  }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

// What the browser found when one process's print command ran.
struct Seen {
  int process;
  uint64_t time;
  std::string header;
  std::string margin_left;
  std::string device;
  short orientation;
  short paper;
};

std::string Text(const std::string& name) {
  std::string bytes = sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
  return bytes.substr(0, bytes.find('\0'));
}

const std::vector<std::string> kAllPrinters = {"Laser", "Office", "Color"};

// The 95/98 family, where each request waits for its job to leave the queue;
// Laser the default, Office landscape A4.
void ArrangeMachine() {
  sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
  sim::sys::SetUserName("alice");
  InstallBrowser("6.0");
  InstallPrinter(Printer("Laser"), "winspool,LPT1:");
  InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
  sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
}

TEST(TwoProcesses, TheSecondWaitsBothPrintWithTheirOwnSettingsAndTheUsersComeBack) {
  ONLY_AS_ADMINISTRATOR("the 95/98 family keeps no user's own printer defaults: a request sets the printer's");
  // The first request is still waiting for its job when the second starts.
  ArrangeMachine();
  InstallPrinter(Printer("Color", DMPAPER_A3), "winspool,Ne02:");
  for (const char* name : {"header", "footer", "margin_left", "margin_right", "margin_top",
                           "margin_bottom"})
    SetPageSetupValue(name, std::string("user ") + name);
  const UserSettings before = UserSettings::Read(kAllPrinters);

  std::vector<Seen> seen;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    const std::string device = sim::profile::Get("windows", "device");
    const std::string printer = device.substr(0, device.find(','));
    const DEVMODEA dm = sim::spool::DefaultDevMode(printer);
    seen.push_back({sim::proc::Current(), sim::Now(), Text("header"), Text("margin_left"), device,
                    dm.dmOrientation, dm.dmPaperSize});
    // The job leaves the spooler one and a half periods of the job watch later.
    sim::spool::AddJob(printer, "alice", JOB_STATUS_SPOOLING);
    sim::msg::PostDelayed(kJobWatchPeriodMs * 3 / 2, [printer] { sim::spool::ClearJobs(printer); });
  });

  LoadedLibrary first("first"), second("second");
  PrintFn print_a = first.Export<PrintFn>("KorvelExecWBPrint");
  PrintFn print_b = second.Export<PrintFn>("KorvelExecWBPrint");
  QueryFn printer_b = second.Export<QueryFn>("KorvelGetPrinterName");
  ASSERT_TRUE(print_a && print_b && printer_b);
  ASSERT_NE(reinterpret_cast<void*>(print_a), reinterpret_cast<void*>(print_b));

  int a = -1, b = -1, process_a = 0, process_b = 0;
  uint64_t a_returned = 0;
  std::vector<uint64_t> answered;
  char name_b[256] = {0};
  sim::proc::RunTogether({
      [&] {
        process_a = sim::proc::Current();
        a = print_a("http://a/", 0, "10|10|10|10", "from A", "A footer", "A4", 2, 1, "Office");
        a_returned = sim::Now();
      },
      [&] {
        process_b = sim::proc::Current();
        // The second host's window gets a message half a second in, while
        // its request waits for the first one's.
        HWND window = sim::user::CreateTopLevel(RECT{0, 0, 50, 50}, RECT{0, 0, 50, 50});
        sim::msg::SetWindowProcedure(window, [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
          if (msg == WM_USER + 5) answered.push_back(sim::Now());
          return 0;
        });
        sim::msg::PostDelayed(500, [window] { PostMessageA(window, WM_USER + 5, 0, 0); });
        b = print_b("http://b/", 0, "20|20|20|20", "from B", "B footer", "Legal", 1, 1, "Color");
        printer_b(name_b);  // the second library's own state: nothing remembered from the first
      },
  });

  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  ASSERT_EQ(seen.size(), 2u);
  // The first prints with its settings, then the second with its own, after
  // the first has put the user's back.
  EXPECT_EQ(seen[0].process, process_a);
  EXPECT_EQ(seen[0].header, "from A");
  EXPECT_EQ(seen[0].margin_left, "0.100000");
  EXPECT_EQ(seen[0].device.rfind("Office,", 0), 0u);
  EXPECT_EQ(seen[0].orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(seen[0].paper, DMPAPER_A4);
  EXPECT_EQ(seen[1].process, process_b);
  EXPECT_EQ(seen[1].header, "from B");
  EXPECT_EQ(seen[1].margin_left, "0.200000");
  EXPECT_EQ(seen[1].device.rfind("Color,", 0), 0u);
  EXPECT_EQ(seen[1].orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(seen[1].paper, DMPAPER_LEGAL);
  EXPECT_GE(seen[1].time, a_returned);
  // The waiting process's window answered while the first request ran.
  EXPECT_EQ(answered, std::vector<uint64_t>{500});
  EXPECT_LT(answered[0], a_returned);
  EXPECT_STREQ(name_b, "Laser");

  EXPECT_TRUE(UserSettings::Read(kAllPrinters) == before) << UserSettings::Read(kAllPrinters).Describe();
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
  EXPECT_EQ(sim::Leaks(), "");
  EXPECT_EQ(sim::browser::LiveObjects(), 0);
}

// A second process whose wait for the first request outlasts 60 s gives up
// having changed nothing, while the first prints as asked.
TEST(TwoProcesses, TheSecondGivesUpAfterSixtySecondsHavingChangedNothing) {
  ArrangeMachine();
  SetPageSetupValue("header", "user header");
  const UserSettings before = UserSettings::Read();
  // The first request's job stays in the queue for 90 s.
  std::vector<std::string> headers;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    headers.push_back(Text("header"));
    sim::spool::AddJob("Office", "alice", JOB_STATUS_SPOOLING);
    sim::msg::PostDelayed(90000, [] { sim::spool::ClearJobs("Office"); });
  });
  LoadedLibrary first("slow"), second("late");
  PrintFn print_a = first.Export<PrintFn>("KorvelExecWBPrint");
  PrintFn print_b = second.Export<PrintFn>("KorvelExecWBPrint");
  ASSERT_TRUE(print_a && print_b);
  int a = -1, b = -1;
  uint64_t b_started = 0, b_returned = 0;
  sim::proc::RunTogether({
      [&] { a = print_a("http://a/", 0, "", "from A", "", "", 2, 1, "Office"); },
      [&] {
        b_started = sim::Now();
        b = print_b("http://b/", 0, "", "from B", "", "", 1, 1, "Laser");
        b_returned = sim::Now();
      },
  });
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(b_returned - b_started, 60000u);
  EXPECT_EQ(headers, std::vector<std::string>{"from A"});
  EXPECT_TRUE(UserSettings::Read() == before) << UserSettings::Read().Describe();
  EXPECT_EQ(sim::Leaks(), "");
}

}  // namespace

namespace {

// The NT family: Laser the default, Office landscape A4, Color A3; the user's own
// page setup (their header), printer entries and default printer, in the
// user's own key and profile. Each page takes two seconds to print.
void ArrangeUsersMachine() {
  InstallBrowser("6.0");
  sim::spool::AddPrinter(Printer("Laser"));
  sim::spool::AddPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE));
  sim::spool::AddPrinter(Printer("Color", DMPAPER_A3));
}
void ArrangeUser(const std::string& header) {
  sim::profile::Set("devices", "Laser", "winspool,LPT1:");
  sim::profile::Set("devices", "Office", "winspool,Ne01:");
  sim::profile::Set("devices", "Color", "winspool,Ne02:");
  sim::profile::Set("windows", "device", "Laser,winspool,LPT1:");
  SetPageSetupValue("header", header);
  SetPageSetupValue("margin_left", "0.750000");
}

// One user's run: the settings before and after, what the browser saw, when
// the request began and returned, and whether a journal is left.
struct UsersRun {
  int result = -1;
  UserSettings before, after;
  std::vector<Seen> seen;
  uint64_t started = 0, returned = 0;
  bool journal_left = true;
};

void RunUsersPrint(PrintFn print, const char* printer, const char* header, const char* paper, int orientation,
                   UsersRun* run) {
  // The user's own settings, and the defaults of the printer they print on.
  run->before = UserSettings::Read({printer});
  run->started = sim::Now();
  run->result = print("http://page/", 0, "10|10|10|10", header, "", paper, orientation, 1, printer);
  run->returned = sim::Now();
  run->after = UserSettings::Read({printer});
  run->journal_left = sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey);
}

// What the browser finds while one user's page prints, for that user.
std::vector<Seen>* g_seen = nullptr;
void RecordEachPrintForTwoSeconds() {
  sim::browser::OnExec([](const sim::browser::ExecCall&) {
    const std::string device = sim::profile::Get("windows", "device");
    const DEVMODEA dm = sim::spool::DefaultDevMode(device.substr(0, device.find(',')));
    g_seen->push_back({sim::proc::Current(), sim::Now(), Text("header"), Text("margin_left"), device,
                       dm.dmOrientation, dm.dmPaperSize});
    Sleep(2000);
  });
}

}  // namespace

// Two users of a terminal server print at once (on printers of their own,
// whose global defaults a request changes where the system has no per-user
// ones): their requests never wait for each other (each user's lock is their
// own), each prints with its own settings, and each gets their own back.
TEST(TwoUsers, PrintingAtOnceTakeNoTurnsAndEachGetsTheirOwnSettingsBack) {
  ArrangeUsersMachine();
  const UserSettings machine = UserSettings::Read(kAllPrinters);
  std::vector<Seen> seen;
  g_seen = &seen;
  RecordEachPrintForTwoSeconds();
  LoadedLibrary alices("alice"), bobs("bob");
  PrintFn print_a = alices.Export<PrintFn>("KorvelExecWBPrint");
  PrintFn print_b = bobs.Export<PrintFn>("KorvelExecWBPrint");
  ASSERT_TRUE(print_a && print_b);
  UsersRun alice, bob;
  int process_a = 0, process_b = 0;
  sim::proc::RunTogether({
      [&] {
        sim::users::RunAs("alice");
        process_a = sim::proc::Current();
        ArrangeUser("alice's header");
        RunUsersPrint(print_a, "Office", "from alice", "A5", 1, &alice);
      },
      [&] {
        sim::users::RunAs("bob");
        sim::users::SetSession(2);
        process_b = sim::proc::Current();
        ArrangeUser("bob's header");
        Sleep(500);  // alice's page is printing by now
        RunUsersPrint(print_b, "Color", "from bob", "Legal", 2, &bob);
      },
  });
  g_seen = nullptr;
  EXPECT_EQ(alice.result, 1);
  EXPECT_EQ(bob.result, 1);
  ASSERT_EQ(seen.size(), 2u);
  // Bob's page printed while alice's request still ran.
  EXPECT_EQ(seen[0].process, process_a);
  EXPECT_EQ(seen[1].process, process_b);
  EXPECT_LT(seen[1].time, alice.returned);
  EXPECT_EQ(seen[1].time, bob.started) << "bob's request waited for nothing";
  EXPECT_EQ(seen[0].header, "from alice");
  EXPECT_EQ(seen[0].device.rfind("Office,", 0), 0u);
  EXPECT_EQ(seen[0].orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(seen[0].paper, DMPAPER_A5);
  EXPECT_EQ(seen[1].header, "from bob");
  EXPECT_EQ(seen[1].device.rfind("Color,", 0), 0u);
  EXPECT_EQ(seen[1].orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(seen[1].paper, DMPAPER_LEGAL);
  EXPECT_TRUE(alice.after == alice.before) << alice.after.Describe();
  EXPECT_TRUE(bob.after == bob.before) << bob.after.Describe();
  EXPECT_EQ(alice.before.page_setup.at("header").second, std::string("alice's header", 15));
  EXPECT_FALSE(alice.journal_left);
  EXPECT_FALSE(bob.journal_left);
  EXPECT_TRUE(UserSettings::Read(kAllPrinters).device_modes == machine.device_modes);
  EXPECT_EQ(sim::Leaks(), "");
}

// One user's two hosts, the first elevated, the second not and in another
// session: the lock the first made opens for the second (its access list
// names the user, where an elevated process's default would name the
// administrators), and the second takes its turn after the first.
TEST(TwoProcesses, OfOneUserElevatedOrNotInAnySessionTakeTurns) {
  ArrangeUsersMachine();
  ArrangeUser("the user's header");
  const UserSettings before = UserSettings::Read(kAllPrinters);
  std::vector<Seen> seen;
  g_seen = &seen;
  RecordEachPrintForTwoSeconds();
  LoadedLibrary elevated("elevated"), plain("plain");
  PrintFn print_a = elevated.Export<PrintFn>("KorvelExecWBPrint");
  PrintFn print_b = plain.Export<PrintFn>("KorvelExecWBPrint");
  ASSERT_TRUE(print_a && print_b);
  const std::string lock = "Global\\Ostrova Quenby Korvel request " + sim::users::CurrentSid();
  UsersRun first, second;
  DWORD opened = 0;
  sim::proc::RunTogether({
      [&] {
        sim::users::RunWithRights(sim::Rights::Administrator);
        RunUsersPrint(print_a, "Office", "first", "A5", 1, &first);
      },
      [&] {
        sim::users::RunWithRights(sim::Rights::StandardUser);
        sim::users::SetSession(2);
        Sleep(500);  // the first holds its lock by now
        HANDLE h = CreateMutexA(nullptr, FALSE, lock.c_str());
        opened = h ? GetLastError() : 0;
        if (h) CloseHandle(h);
        RunUsersPrint(print_b, "Office", "second", "Legal", 2, &second);
      },
  });
  g_seen = nullptr;
  EXPECT_EQ(opened, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(second.result, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header, "first");
  EXPECT_EQ(seen[1].header, "second");
  EXPECT_LT(second.started, first.returned);
  EXPECT_GE(seen[1].time, first.returned);
  // Each opened the lock at once: no try again after a refusal.
  const std::vector<std::string>& asked = sim::kernel::MutexNamesAsked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), lock), 3);
  EXPECT_TRUE(UserSettings::Read(kAllPrinters) == before) << UserSettings::Read(kAllPrinters).Describe();
  EXPECT_EQ(sim::Leaks(), "");
}
