// The simulated spooler as the NT family keeps it: texts and device modes
// in the wide layout behind both forms of its functions, the global and
// the per-user device modes (levels 8 and 9) and who may set them, the
// systems that know no such levels, and a level-2 record laid out with its
// device mode last.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

void AddPrinter(const std::string& name) {
  sim::spool::PrinterSpec wanted;
  wanted.name = name;
  sim::spool::AddPrinter(wanted);
}

HANDLE Open(const char* name, ACCESS_MASK access = 0) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, access};
  HANDLE h = nullptr;
  return OpenPrinterA(const_cast<LPSTR>(name), &h, access ? &defaults : nullptr) ? h : nullptr;
}

std::vector<BYTE> Level(HANDLE h, DWORD level) {
  DWORD needed = 0;
  GetPrinterA(h, level, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (!needed || !GetPrinterA(h, level, info.data(), needed, &needed)) info.clear();
  return info;
}

// The orientation a level's device mode has; 0 for no device mode.
short Orientation(HANDLE h, DWORD level) {
  std::vector<BYTE> info = Level(h, level);
  if (info.empty()) return -1;
  const DEVMODEA* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode
                                  : reinterpret_cast<PRINTER_INFO_9A*>(info.data())->pDevMode;
  return dm ? dm->dmOrientation : 0;
}

short DriverOrientation(HANDLE h) {
  std::vector<BYTE> dm(DocumentPropertiesA(nullptr, h, nullptr, nullptr, nullptr, 0));
  if (DocumentPropertiesA(nullptr, h, nullptr, reinterpret_cast<DEVMODEA*>(dm.data()), nullptr, DM_OUT_BUFFER) != IDOK)
    return -1;
  return reinterpret_cast<DEVMODEA*>(dm.data())->dmOrientation;
}

BOOL SetOrientation(HANDLE h, DWORD level, short orientation) {
  DEVMODEA dm = sim::spool::DefaultDevMode("Office");
  dm.dmOrientation = orientation;
  if (level == 2) {
    std::vector<BYTE> info = Level(h, 2);
    auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
    pi->pDevMode = &dm;
    dm.dmDriverExtra = 0;
    pi->pSecurityDescriptor = nullptr;
    return SetPrinterA(h, 2, info.data(), 0);
  }
  dm.dmDriverExtra = 0;
  PRINTER_INFO_9A record = {&dm};
  return SetPrinterA(h, level, reinterpret_cast<BYTE*>(&record), 0);
}

// A user's own device mode is what that user's programs see and print with,
// in every process of the user's, and nobody else's; the global one stays
// until the administrator sets it; a null device mode takes the user's away.
TEST(SimSpooler, AUsersOwnDeviceModeIsSeenByThatUserAlone) {
  AddPrinter("Office");
  short alice_sees = 0, bob_sees = 0, bob_level9 = 0, bob_driver = 0, alice_again = 0;
  sim::proc::RunTogether({
      [&] {
        sim::users::RunAs("alice");
        HANDLE h = Open("Office");
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(SetOrientation(h, 9, DMORIENT_LANDSCAPE));
        alice_sees = DriverOrientation(h);
        Sleep(100);  // bob looks meanwhile
        alice_again = Orientation(h, 2);
        ClosePrinter(h);
      },
      [&] {
        sim::users::RunAs("bob");
        Sleep(50);
        HANDLE h = Open("Office");
        ASSERT_NE(h, nullptr);
        bob_sees = Orientation(h, 2);
        bob_level9 = Orientation(h, 9);
        bob_driver = DriverOrientation(h);
        ClosePrinter(h);
      },
  });
  EXPECT_EQ(alice_sees, DMORIENT_LANDSCAPE);
  EXPECT_EQ(alice_again, DMORIENT_LANDSCAPE);
  EXPECT_EQ(bob_sees, DMORIENT_PORTRAIT);
  EXPECT_EQ(bob_level9, 0) << "bob has no device mode of his own";
  EXPECT_EQ(bob_driver, DMORIENT_PORTRAIT);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);

  sim::users::RunAs("alice");
  DEVMODEA own{};
  ASSERT_TRUE(sim::spool::UserDevMode("Office", &own));
  EXPECT_EQ(own.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmOrientation, DMORIENT_LANDSCAPE);
  HANDLE h = Open("Office");
  // The administrator's level 2 sets the global one, and alice's own as she has one.
  sim::SetRights(sim::Rights::Administrator);
  ASSERT_TRUE(SetOrientation(h, 2, DMORIENT_PORTRAIT));
  EXPECT_EQ(Orientation(h, 9), DMORIENT_PORTRAIT);
  ASSERT_TRUE(SetOrientation(h, 9, DMORIENT_LANDSCAPE));
  PRINTER_INFO_9A none = {nullptr};
  ASSERT_TRUE(SetPrinterA(h, 9, reinterpret_cast<BYTE*>(&none), 0));
  EXPECT_EQ(Orientation(h, 9), 0);
  EXPECT_EQ(Orientation(h, 2), DMORIENT_PORTRAIT);
  EXPECT_FALSE(sim::spool::UserDevMode("Office"));
  ClosePrinter(h);
  EXPECT_EQ(sim::Leaks(), "");
}

// Who may do what with a printer: a user without administrator rights opens
// it to print, reads every level and sets the own device mode, but neither
// opens it to administer it nor sets the global defaults.
TEST(SimSpooler, AUserWithoutAdministratorRightsSetsOnlyTheOwnDeviceMode) {
  struct Role {
    sim::Rights rights;
    bool administers;
  } roles[] = {{sim::Rights::Administrator, true}, {sim::Rights::StandardUser, false}};
  for (const Role& role : roles) {
    sim::Reset();
    sim::SetRights(role.rights);
    AddPrinter("Office");
    const bool admin = role.administers;
    for (ACCESS_MASK access : {ACCESS_MASK(PRINTER_ACCESS_ADMINISTER), ACCESS_MASK(PRINTER_ALL_ACCESS),
                               ACCESS_MASK(GENERIC_ALL)}) {
      SetLastError(0);
      HANDLE h = Open("Office", access);
      EXPECT_EQ(h != nullptr, admin) << std::hex << access;
      if (h) {
        ClosePrinter(h);
      } else {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      }
    }
    HANDLE use = Open("Office", PRINTER_ACCESS_USE);
    ASSERT_NE(use, nullptr);
    ClosePrinter(use);
    HANDLE h = Open("Office");
    ASSERT_NE(h, nullptr);
    for (DWORD level : {2u, 8u, 9u}) EXPECT_FALSE(Level(h, level).empty()) << level;
    for (DWORD level : {2u, 8u}) {
      SetLastError(0);
      EXPECT_EQ(SetOrientation(h, level, DMORIENT_LANDSCAPE) != FALSE, admin) << level;
      if (!admin) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << level;
      }
    }
    EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, admin ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    EXPECT_TRUE(SetOrientation(h, 9, DMORIENT_LANDSCAPE));
    EXPECT_EQ(DriverOrientation(h), DMORIENT_LANDSCAPE);
    ClosePrinter(h);
    EXPECT_EQ(sim::Leaks(), "");
  }
}

// NT 4.0 and the 95/98 family know no levels 8 and 9; level 2 is as ever.
TEST(SimSpooler, OlderSystemsKnowNoLevelsEightAndNine) {
  struct System {
    DWORD platform, major, minor, build;
  } systems[] = {{VER_PLATFORM_WIN32_NT, 4, 0, 1381}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222}};
  for (const System& system : systems) {
    sim::Reset();
    sim::sys::SetVersion(system.platform, system.major, system.minor, system.build);
    AddPrinter("Office");
    HANDLE h = Open("Office");
    ASSERT_NE(h, nullptr);
    for (DWORD level : {8u, 9u}) {
      DWORD needed = 0;
      SetLastError(0);
      EXPECT_FALSE(GetPrinterA(h, level, nullptr, 0, &needed));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
      SetLastError(0);
      EXPECT_FALSE(SetOrientation(h, level, DMORIENT_LANDSCAPE));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    }
    // Level 2 is as ever: the administrator's (such a system has no
    // defaults of a user's own to set instead).
    EXPECT_EQ(SetOrientation(h, 2, DMORIENT_LANDSCAPE) != FALSE, sim::Elevated());
    EXPECT_EQ(Orientation(h, 2), sim::Elevated() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    ClosePrinter(h);
  }
}

// A printer named beyond the code page: the wide functions name it and give
// its texts and device mode whole; its ANSI name names nothing.
TEST(SimSpooler, APrinterNameTheCodePageLacksIsWholeThroughTheWideFunctions) {
  sim::spool::PrinterSpec wanted;
  wanted.wide_name = u"JP2 Pr\u2192B";
  wanted.public_size = 124;  // an older driver's layout
  sim::spool::AddPrinter(wanted);
  std::u16string name = u"jp2 pr\u2192b";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(&name[0], &h, nullptr));
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  const auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  EXPECT_EQ(sim::text::Of(pi->pPrinterName), u"JP2 Pr\u2192B");
  ASSERT_NE(pi->pDevMode, nullptr);
  EXPECT_EQ(sim::text::Of(pi->pDevMode->dmDeviceName), u"JP2 Pr\u2192B");
  EXPECT_EQ(pi->pDevMode->dmSize, sizeof(DEVMODEW));
  // The driver's own layout, in both forms: 124 bytes in the ANSI one.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 124 + 64 + 16);
  EXPECT_EQ(DocumentPropertiesA(nullptr, h, nullptr, nullptr, nullptr, 0), 124 + 16);
  std::vector<BYTE> narrow(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, narrow.data(), needed, &needed));
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_2A*>(narrow.data())->pPrinterName, "JP2 Pr?B");
  sim::spool::AddJob(u"JP2 Pr\u2192B", u"\u00e9l\u00e8ve", JOB_STATUS_PRINTING, u"Bericht \u2192 1");
  DWORD count = 0;
  EnumJobsW(h, 0, 10, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> jobs(needed);
  ASSERT_TRUE(EnumJobsW(h, 0, 10, 1, jobs.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(sim::text::Of(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->pDocument), u"Bericht \u2192 1");
  EXPECT_EQ(sim::text::Of(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->pUserName), u"\u00e9l\u00e8ve");
  ClosePrinter(h);
  SetLastError(0);
  EXPECT_EQ(Open("JP2 Pr?B"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(sim::Leaks(), "");
}

// Laid out with its device mode last, the level-2 record ends where the
// device mode does, also a stored one cut short: a reader that goes past it
// leaves the block.
TEST(SimSpooler, ADeviceModePlacedLastEndsTheRecord) {
  AddPrinter("Office");
  DEVMODEA dm = sim::spool::DefaultDevMode("Office");
  dm.dmDriverExtra = 16;
  const std::string cut(reinterpret_cast<const char*>(&dm), 100);  // dmSize says 156, and 16 more
  for (bool last : {false, true}) {
    sim::spool::PlaceDevModeLast("Office", last);
    sim::spool::SetStoredDevMode("Office", cut);
    HANDLE h = Open("Office");
    for (bool wide : {false, true}) {
      DWORD needed = 0;
      if (wide) {
        GetPrinterW(h, 2, nullptr, 0, &needed);
      } else {
        GetPrinterA(h, 2, nullptr, 0, &needed);
      }
      std::vector<BYTE> info(needed);
      ASSERT_TRUE(wide ? GetPrinterW(h, 2, info.data(), needed, &needed)
                       : GetPrinterA(h, 2, info.data(), needed, &needed));
      const BYTE* mode = wide ? reinterpret_cast<BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode)
                              : reinterpret_cast<BYTE*>(reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode);
      const BYTE* name = wide ? reinterpret_cast<BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName)
                              : reinterpret_cast<BYTE*>(reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pPrinterName);
      // Its public part as far as it goes: in the wide layout the device name
      // is 32 bytes longer and the 30 bytes of the form name twice as long.
      const size_t mode_bytes = wide ? 100 + 32 + 30 : 100;
      EXPECT_EQ(mode + mode_bytes == info.data() + needed, last) << (wide ? "wide" : "ansi");
      EXPECT_EQ(name < mode, last);
    }
    ClosePrinter(h);
  }
}

// The browser prints on the default printer with the device mode its user
// sees there: the user's own where there is one.
TEST(SimSpooler, TheBrowserPrintsWithTheUsersOwnDeviceMode) {
  AddPrinter("Office");
  sim::profile::Set("windows", "device", "Office,winspool,LPT1:");
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  void* control = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2, &control), S_OK);
  auto* browser = static_cast<IWebBrowser2*>(control);
  browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
  sim::spool::EditUserDevMode("Office", [](DEVMODEA& dm) {
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = DMPAPER_A4;
  });
  browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
  browser->Release();
  CoUninitialize();
  const std::vector<sim::browser::ExecCall>& execs = sim::browser::Execs();
  ASSERT_EQ(execs.size(), 2u);
  EXPECT_EQ(execs[0].printer, "Office");
  EXPECT_EQ(execs[0].orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(execs[0].paper_size, DMPAPER_LETTER);
  EXPECT_EQ(execs[1].orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(execs[1].paper_size, DMPAPER_A4);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);
}

}  // namespace
