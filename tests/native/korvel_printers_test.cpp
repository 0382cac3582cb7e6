// The default printer and a printer's default device mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "print_library/printers/printers.h"
#include "print_library/request/setting_record.h"
#include "print_library/settings/settings_texts.h"

namespace {

using namespace korvel_test;
using fault_test::FindsASystemFunction;

// The levels a spooler function was asked for, in order.
std::vector<std::string> Levels(const std::string& function) {
  std::vector<std::string> levels;
  for (const std::string& d : sim::CallDetails(function)) levels.push_back(d.substr(0, d.find(' ')));
  return levels;
}

// Exercises the default printer entry and the paper and orientation of a printer's default device
// mode against a simulated spooler, profile and broadcast log. The fixture resets the process
// state before each test and expects no leaked resource after it, and the parameterised suites
// derive from it to get the same. Tests typically install printers and a default entry first, make
// the call, then compare its result with the simulated printer's state and the recorded calls. The
// failure sweeps hand ForEachInjectedFailure three steps, arrange, run and check, so that a
// refusal at any one call is seen to leave the old state in place.
class KorvelPrinters : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

// The name ends at the first comma that follows some other character. Leading commas stay part of
// it: in ",,name," the two in front are kept and the last one ends the name, while ",,," has no
// ending comma and comes back whole.
TEST_F(KorvelPrinters, NameFromDeviceEntry) {
  struct Case {
    const char* entry;
    const char* name;
  } cases[] = {
      {"Office,winspool,LPT1", "Office"},
      {"Office", "Office"},
      {",x,y", ",x"},
      {",,,", ",,,"},
      {"a,,b", "a"},
      {"", ""},
      {"HP LaserJet 4,HPPCL5MS,\\\\srv\\hp", "HP LaserJet 4"},
      {",,name,", ",,name"},
      {"name,", "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(PrinterNameFromDeviceEntry(c.entry), c.name);
  }
}

TEST_F(KorvelPrinters, ReadDefaultPrinter) {
  std::string name = "untouched";
  SetDefaultEntry("Office,winspool,LPT1");
  EXPECT_EQ(ReadDefaultPrinter(&name), 1);
  EXPECT_EQ(name, "Office");
  EXPECT_EQ(sim::CallDetails("GetProfileStringW"),
            std::vector<std::string>{"windows/device size=250"});

  sim::profile::Remove("windows", "device");
  EXPECT_EQ(ReadDefaultPrinter(&name), 1);
  EXPECT_EQ(name, ",,,");

  name = "untouched";
  SetDefaultEntry("");
  EXPECT_EQ(ReadDefaultPrinter(&name), 0);
  EXPECT_EQ(name, "untouched");
}

// One printer name, whether a handle is expected for it, and the exact open calls expected; an
// empty list means the spooler must not be called.
struct PrinterToOpen {
  const char* what;
  const char* name;
  bool opened;
  std::vector<std::string> opens;  // what the spooler was asked to open
};
// GoogleTest prints a parameter through this operator, so a failing case shows its label instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const PrinterToOpen& c) { return out << c.what; }

// Deriving from the fixture gives every parameter value its own reset and its own leak check.
class OpenPrinterByNameCase : public KorvelPrinters,
                              public ::testing::WithParamInterface<PrinterToOpen> {};

TEST_P(OpenPrinterByNameCase, OpensOnlyANamedPrinter) {
  const PrinterToOpen& c = GetParam();
  AddPrinter("Office");
  {
    UniquePrinter printer = OpenPrinterByName(c.name);
    EXPECT_EQ(static_cast<bool>(printer), c.opened);
    EXPECT_EQ(sim::CallDetails("OpenPrinterW"), c.opens);
  }
  EXPECT_EQ(sim::Leaks(), "");
}

INSTANTIATE_TEST_SUITE_P(
    KorvelPrinters, OpenPrinterByNameCase,
    ::testing::Values(
        // An empty name would open the print server: it is not asked at all.
        PrinterToOpen{"empty name", "", false, {}},
        PrinterToOpen{"installed", "Office", true, {"Office no-defaults"}},
        PrinterToOpen{"not installed", "Nowhere", false, {"Nowhere no-defaults"}}),
    CaseName<PrinterToOpen>);

TEST_F(KorvelPrinters, FetchPrinterInfo2) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4, "winspool", "Ne01:");
  UniquePrinter printer = OpenPrinterInCodePage("Office");
  ASSERT_TRUE(printer);
  EXPECT_EQ(sim::CallDetails("OpenPrinterA"), std::vector<std::string>{"Office no-defaults"});
  UniqueGlobal info = FetchPrinterInfo2(printer.get());
  ASSERT_TRUE(info);
  EXPECT_STREQ(BlockAs<PRINTER_INFO_2A>(info)->pDriverName, "winspool");
  EXPECT_STREQ(BlockAs<PRINTER_INFO_2A>(info)->pPortName, "Ne01:");
  EXPECT_EQ(BlockAs<PRINTER_INFO_2A>(info)->pDevMode->dmPaperSize, DMPAPER_A4);

  // The size query refused, or the read itself: no information, nothing held.
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    sim::FailCall("GetPrinterA", nth);
    EXPECT_FALSE(FetchPrinterInfo2(printer.get()));
    sim::ClearFailures();
  }
}

// The entry is cut before its first comma, at character 249 of the 300, so no separator is left
// and the whole cut text becomes the name.
TEST_F(KorvelPrinters, ReadDefaultPrinterTakesAtMost249Characters) {
  std::string long_name(300, 'p');
  SetDefaultEntry(long_name + ",drv,port");
  std::string name;
  EXPECT_EQ(ReadDefaultPrinter(&name), 1);
  EXPECT_EQ(name, std::string(249, 'p'));
}

TEST_F(KorvelPrinters, SwitchBuildsTheEntryFromTheGivenName) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4, "winspool", "LPT1:");
  SetDefaultEntry("Other,drv,COM1:");
  EXPECT_EQ(SwitchDefaultPrinter("office"), 1);
  EXPECT_EQ(DefaultEntry(), "office,winspool,LPT1:");
  ASSERT_EQ(sim::broadcast::Log().size(), 1u);
  const auto& b = sim::broadcast::Log()[0];
  EXPECT_EQ(b.target, HWND_BROADCAST);
  EXPECT_EQ(b.msg, static_cast<UINT>(WM_WININICHANGE));
  EXPECT_EQ(b.wparam, 0u);
  EXPECT_EQ(b.lparam, 0);
  EXPECT_EQ(b.flags, static_cast<UINT>(SMTO_NORMAL | SMTO_ABORTIFHUNG));
  EXPECT_EQ(b.timeout, 1000u);
  EXPECT_TRUE(b.wide);
  EXPECT_EQ(sim::CallDetails("OpenPrinterW"), std::vector<std::string>{"office no-defaults"});
  EXPECT_EQ(sim::CallDetails("WriteProfileStringW"), std::vector<std::string>{"windows/device=office,winspool,LPT1:"});
}

// The name to switch to, with the driver and port given to the one installed printer, "P".
struct SwitchRefusal {
  const char* what;
  std::string name;
  std::string driver, port;
};
std::ostream& operator<<(std::ostream& out, const SwitchRefusal& c) { return out << c.what; }

class SwitchRefused : public KorvelPrinters, public ::testing::WithParamInterface<SwitchRefusal> {};

// Each case spoils one thing only, so the refusal has a single cause: the name in the first two,
// the installed printer's driver or port text in the last two. The entry must not be written half
// complete, nor a change announced that did not happen.
TEST_P(SwitchRefused, LeavesTheDefaultAndAnnouncesNothing) {
  const SwitchRefusal& c = GetParam();
  AddPrinter("P", DMORIENT_PORTRAIT, DMPAPER_A4, c.driver, c.port);
  SetDefaultEntry("Before,drv,COM1:");
  EXPECT_EQ(SwitchDefaultPrinter(c.name), 0);
  EXPECT_EQ(DefaultEntry(), "Before,drv,COM1:");
  EXPECT_TRUE(sim::broadcast::Log().empty());
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, SwitchRefused,
                         ::testing::Values(SwitchRefusal{"no name", "", "drv", "LPT1:"},
                                           SwitchRefusal{"unknown printer", "Nowhere", "drv", "LPT1:"},
                                           SwitchRefusal{"no driver name", "P", "", "LPT1:"},
                                           SwitchRefusal{"no port name", "P", "drv", ""}),
                         CaseName<SwitchRefusal>);

TEST_F(KorvelPrinters, SwitchFailingAtEachCall) {
  int result = -1;
  ForEachInjectedFailure(
      [] {
        ResetProcessState();
        AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4, "winspool", "LPT1:");
        SetDefaultEntry("Before,drv,COM1:");
      },
      [&] { result = SwitchDefaultPrinter("Office"); },
      [&](const InjectedCall& call) {
        const bool only_the_broadcast = call.name == "SendMessageTimeoutW" || FindsASystemFunction(call.name);
        EXPECT_EQ(result, only_the_broadcast ? 1 : 0);
        EXPECT_EQ(DefaultEntry(), only_the_broadcast ? "Office,winspool,LPT1:" : "Before,drv,COM1:");
        EXPECT_EQ(sim::Leaks(), "");
      });
}

// The driver's device mode in the layout of the functions asked: the wide
// one on the NT family (its members 32 bytes further on, the whole block
// 64 bytes longer), the ANSI one otherwise; the driver's private bytes follow.
TEST_F(KorvelPrinters, DeviceModeOfAPrinter) {
  AddPrinter("Office", DMORIENT_LANDSCAPE, DMPAPER_A4);
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 4; });
  UniquePrinter printer = OpenPrinterByName("Office");
  ASSERT_TRUE(printer);
  struct Layout {
    ValueForm form;
    size_t public_size, orientation_at;
    const char* function;
  };
  for (const Layout& l : {Layout{ValueForm::Utf16, sizeof(DEVMODEW), offsetof(DEVMODEW, dmOrientation),
                                 "DocumentPropertiesW"},
                          Layout{ValueForm::CodePage, sizeof(DEVMODEA), offsetof(DEVMODEA, dmOrientation),
                                 "DocumentPropertiesA"}}) {
    SCOPED_TRACE(l.function);
    sim::ClearCalls();
    const DeviceMode dm = GetPrinterDeviceMode("Office", printer.get(), l.form);
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm.form(), l.form);
    EXPECT_EQ(dm.size(), l.public_size + 16);
    EXPECT_EQ(GlobalSize(const_cast<void*>(dm.data())), dm.size());
    EXPECT_EQ(sim::CallDetails("GlobalAlloc")[0], "flags=0x40 bytes=" + std::to_string(dm.size()));
    EXPECT_EQ(sim::CallDetails(l.function), (std::vector<std::string>{"Office mode=0", "Office mode=2"}));
    short value = 0;
    ASSERT_TRUE(dm.Member(kOrientationMember, &value));
    EXPECT_EQ(value, DMORIENT_LANDSCAPE);
    short raw = 0;
    std::memcpy(&raw, static_cast<const char*>(dm.data()) + l.orientation_at, sizeof raw);
    EXPECT_EQ(raw, DMORIENT_LANDSCAPE);
    ASSERT_TRUE(dm.Member(kPaperSizeMember, &value));
    EXPECT_EQ(value, DMPAPER_A4);
    ASSERT_TRUE(dm.Member(kCopiesMember, &value));
    EXPECT_EQ(value, 4);
    const char* name = static_cast<const char*>(dm.data());
    EXPECT_EQ(l.form == ValueForm::Utf16 ? sim::text::ToUtf8(sim::text::Of(reinterpret_cast<const WCHAR*>(name)))
                                         : std::string(name),
              "Office");
    EXPECT_EQ(std::memcmp(static_cast<const char*>(dm.data()) + l.public_size, "abcdefghijklmnop", 16), 0);
  }
  // On the NT family the spooler's form is the wide one.
  EXPECT_EQ(GetPrinterDeviceMode("Office", printer.get()).form(), ValueForm::Utf16);
}

TEST_F(KorvelPrinters, DeviceModeFailures) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "Zero";
  wanted.devmode_size_zero = true;
  sim::spool::AddPrinter(wanted);
  AddPrinter("Office");
  for (const char* name : {"Zero", "Office"}) {
    UniquePrinter printer = OpenPrinterByName(name);
    ASSERT_TRUE(printer);
    if (std::string(name) == "Office") sim::FailCall("DocumentPropertiesW", 2);
    EXPECT_FALSE(GetPrinterDeviceMode(name, printer.get())) << name;
    EXPECT_EQ(sim::Outstanding(sim::Res::GlobalBlock), 0) << name;
  }
}

TEST_F(KorvelPrinters, DeviceModeFailingAtEachCall) {
  std::string got;
  ForEachInjectedFailure(
      [] {
        ResetProcessState();
        AddPrinter("Office");
      },
      [&] {
        got = "not run";
        HANDLE h = nullptr;
        // Opening is the arrangement's; a failure injected there skips the run.
        if (!OpenPrinterA(const_cast<LPSTR>("Office"), &h, nullptr)) return;
        UniquePrinter printer(h);
        const DeviceMode dm = GetPrinterDeviceMode("Office", printer.get());
        got = dm ? std::to_string(dm.size()) : "none " + std::to_string(dm.size());
      },
      [&](const InjectedCall& call) {
        if (call.name == "OpenPrinterA") return;  // the arrangement's own call
        // Without a Unicode function the ANSI one gives the device mode in its layout.
        EXPECT_EQ(got, FindsASystemFunction(call.name) ? got.substr(0, got.find(' ')) : "none 0");
        EXPECT_EQ(sim::Leaks(), "");
      });
}

// A member is read and set only where the device mode's public part holds
// it whole, in either layout.
TEST_F(KorvelPrinters, MembersAreReadOnlyInsideThePublicPart) {
  struct Case {
    ValueForm form;
    size_t copies_at;
  };
  for (const Case& c : {Case{ValueForm::CodePage, offsetof(DEVMODEA, dmCopies)},
                        Case{ValueForm::Utf16, offsetof(DEVMODEW, dmCopies)}}) {
    for (size_t public_size : {c.copies_at, c.copies_at + 1, c.copies_at + 2}) {
      SCOPED_TRACE(std::to_string(public_size) + (c.form == ValueForm::Utf16 ? " wide" : " ansi"));
      UniqueGlobal block = AllocZeroedBlock(public_size + 8);
      auto* bytes = BlockAs<unsigned char>(block);
      const WORD size = static_cast<WORD>(public_size);
      std::memcpy(bytes + (c.form == ValueForm::Utf16 ? offsetof(DEVMODEW, dmSize) : offsetof(DEVMODEA, dmSize)),
                  &size, sizeof size);
      const short seven = 7;
      if (public_size >= c.copies_at + 2) std::memcpy(bytes + c.copies_at, &seven, sizeof seven);
      DeviceMode dm(std::move(block), static_cast<DWORD>(public_size + 8), c.form);
      short value = 0;
      const bool held = public_size >= c.copies_at + 2;
      EXPECT_EQ(dm.Member(kCopiesMember, &value), held);
      EXPECT_EQ(dm.SetMember(kCopiesMember, 3), held);
      if (held) {
        EXPECT_TRUE(dm.Member(kCopiesMember, &value));
        EXPECT_EQ(value, 3);
      }
    }
  }
}

// On the NT family a request's values are the user's own: read at level 9
// (none there: the printer's, as the user sees them at level 2), merged by
// the driver, set at level 9 alone. The printer's own device mode stays as
// it was, and other users see none of it.
TEST_F(KorvelPrinters, SetPaperAndOrientationGivesTheFormerValuesThenSetsTheUsersOwn) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 3; });
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3, &before), 1);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(*before, OrientationAndPaperFields(1, 9));
  EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("Office"), DMPAPER_A3);
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmCopies, 3);  // other members kept
  DEVMODEA own;
  ASSERT_TRUE(sim::spool::UserDevMode("Office", &own));
  EXPECT_EQ(own.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmPaperSize, DMPAPER_A4);
  ASSERT_EQ(sim::broadcast::Log().size(), 1u);
  EXPECT_EQ(sim::broadcast::Log()[0].msg, static_cast<UINT>(WM_DEVMODECHANGE));
  EXPECT_TRUE(sim::broadcast::Log()[0].wide);
  EXPECT_EQ(sim::broadcast::Log()[0].text_w, u"Office");
  EXPECT_EQ(sim::broadcast::Log()[0].timeout, 1000u);
  EXPECT_EQ(sim::broadcast::Log()[0].flags, static_cast<UINT>(SMTO_NORMAL | SMTO_ABORTIFHUNG));
  // The user's own read first, then (there being none) the printer's record;
  // the driver is asked the size of its device mode, then merges into a
  // block of that size; only level 9 is set.
  EXPECT_EQ(Levels("GetPrinterW"), (std::vector<std::string>{"level=9", "level=9", "level=2", "level=2"}));
  EXPECT_EQ(sim::CallDetails("DocumentPropertiesW"), (std::vector<std::string>{"Office mode=0", "Office mode=10"}));
  EXPECT_EQ(sim::CallDetails("SetPrinterW"), std::vector<std::string>{"level=9 command=0"});
  EXPECT_EQ(sim::CountCalls("SetPrinterA"), 0);

  // A second call starts from the user's own, and gives what the first one set.
  sim::ClearCalls();
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 1, DMPAPER_LETTER, &before), 1);
  EXPECT_EQ(*before, OrientationAndPaperFields(2, DMPAPER_A3));
  EXPECT_EQ(Orientation("Office"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("Office"), DMPAPER_LETTER);
  EXPECT_EQ(Levels("GetPrinterW"), (std::vector<std::string>{"level=9", "level=9"}));
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmPaperSize, DMPAPER_A4);

  // Another user of the machine sees the printer's own.
  sim::users::RunAs("bob");
  EXPECT_FALSE(sim::spool::UserDevMode("Office"));
  EXPECT_EQ(Paper("Office"), DMPAPER_A4);
}

// Where the user has a device mode of their own, it is what a change starts
// from, and every member of it not asked for stays the user's.
TEST_F(KorvelPrinters, TheUsersOwnDeviceModeIsWhatAChangeStartsFrom) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  sim::spool::EditUserDevMode("Office", [](DEVMODEA& d) {
    d.dmPaperSize = DMPAPER_LEGAL;
    d.dmCopies = 5;
  });
  PreparedDefaults prepared = PreparePrinterDefaults("Office", OrientationAndPaperFields(2, DMPAPER_A3));
  ASSERT_EQ(prepared.status(), PreparedDefaults::Status::Ready);
  EXPECT_EQ(prepared.level(), DefaultsLevel::User);
  EXPECT_TRUE(prepared.users_own());
  EXPECT_EQ(prepared.before(), OrientationAndPaperFields(1, DMPAPER_LEGAL));
  EXPECT_EQ(Levels("GetPrinterW"), (std::vector<std::string>{"level=9", "level=9"}));  // no level 2 read
  EXPECT_EQ(prepared.Commit(), 1);
  DEVMODEA own;
  ASSERT_TRUE(sim::spool::UserDevMode("Office", &own));
  EXPECT_EQ(own.dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(own.dmCopies, 5);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmPaperSize, DMPAPER_A4);
}

// NT 4.0 refuses level 9 (ERROR_INVALID_LEVEL): the printer's own defaults,
// level 2, through the Unicode functions; the 95/98 family knows neither
// level 9 nor the Unicode functions: level 2 through the ANSI ones, nothing
// asked of level 9. Either way the rest of the record is stored as read.
TEST_F(KorvelPrinters, SystemsWithoutPerUserDefaultsSetThePrintersOwn) {
  ONLY_AS_ADMINISTRATOR("a printer's own defaults are its administrator's");
  struct System {
    const char* what;
    void (*arrange)();
    const char* get, *set, *properties;
    std::vector<std::string> gets;
  };
  const System systems[] = {
      {"NT 4.0", OnNt4, "GetPrinterW", "SetPrinterW", "DocumentPropertiesW", {"level=9", "level=2", "level=2"}},
      {"95/98", OnWindows98, "GetPrinterA", "SetPrinterA", "DocumentPropertiesA", {"level=2", "level=2"}},
  };
  for (const System& system : systems) {
    SCOPED_TRACE(system.what);
    sim::Reset();
    ResetProcessState();
    system.arrange();
    AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
    sim::spool::LevelTwoTexts texts = sim::spool::Texts("Office");
    std::optional<DevModeFields> before;
    EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3, &before), 1);
    EXPECT_EQ(before, OrientationAndPaperFields(1, DMPAPER_A4));
    EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmPaperSize, DMPAPER_A3);
    EXPECT_FALSE(sim::spool::UserDevMode("Office"));
    EXPECT_TRUE(sim::spool::Texts("Office") == texts);
    EXPECT_FALSE(sim::spool::SecurityRewritten("Office"));
    EXPECT_EQ(Levels(system.get), system.gets);
    EXPECT_EQ(sim::CallDetails(system.set), std::vector<std::string>{"level=2 command=0"});
    EXPECT_EQ(sim::CallDetails(system.properties), (std::vector<std::string>{"Office mode=0", "Office mode=10"}));
    ASSERT_EQ(sim::broadcast::Log().size(), 1u);
    EXPECT_EQ(sim::broadcast::Log()[0].text, "Office");
  }
}

// A prepared change gives the printer's values and the driver's merge of the
// new ones before anything is set; left uncommitted, the printer stays as it is.
TEST_F(KorvelPrinters, APreparedChangeShowsBothAndChangesNothingUntilCommitted) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  for (bool go_on : {false, true}) {
    SCOPED_TRACE(go_on);
    const size_t sets = sim::CallDetails("SetPrinterW").size();
    int result = 0;
    {
      PreparedDefaults prepared = PreparePrinterDefaults("Office", OrientationAndPaperFields(0x10002, DMPAPER_A3));
      ASSERT_EQ(prepared.status(), PreparedDefaults::Status::Ready);
      EXPECT_EQ(prepared.before(), OrientationAndPaperFields(1, 9));
      EXPECT_EQ(prepared.merged(), OrientationAndPaperFields(2, DMPAPER_A3));  // cut to 16 bits, as set
      // Nothing is set yet.
      EXPECT_EQ(Orientation("Office"), DMORIENT_PORTRAIT);
      if (go_on) result = prepared.Commit();
    }
    EXPECT_EQ(result, go_on ? 1 : 0);
    EXPECT_EQ(sim::CallDetails("SetPrinterW").size(), sets + (go_on ? 1 : 0));
    EXPECT_EQ(Orientation("Office"), go_on ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  }
}

TEST_F(KorvelPrinters, NegativeDeviceModeValuesAreRecordedWithTheirSign) {
  AddPrinter("Odd");
  sim::spool::EditDefaultDevMode("Odd", [](DEVMODEA& d) {
    d.dmOrientation = -3;
    d.dmPaperSize = 256;
  });
  std::optional<DevModeFields> before;
  SetPrinterPaperAndOrientation("Odd", 1, 1, &before);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(*before, OrientationAndPaperFields(-3, 256));
  // As a journal record keeps them.
  DevModeFields kept;
  ASSERT_TRUE(DefaultsFromValue(DefaultsValue(*before), &kept));
  EXPECT_EQ(kept, OrientationAndPaperFields(-3, 256));
}

TEST_F(KorvelPrinters, ValuesAreCutToSixteenBits) {
  AddPrinter("Office");
  // 0x10002 is 0x10000 + 2 and 0x20009 is 0x20000 + 9. The upper halves are dropped, not refused,
  // so the call succeeds with 2 and 9.
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 0x10002, 0x20009), 1);
  EXPECT_EQ(Orientation("Office"), 2);
  EXPECT_EQ(Paper("Office"), 9);
}

// A way to make the change fail: arrange alters the installed printer, and the two numbers are
// what is then asked for.
struct Refusal {
  const char* what;
  std::function<void()> arrange;
  int32_t orientation, paper;
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.what; }
// Asking for 2 and 8, landscape on A3, would normally succeed, so in those rows the refusal comes
// from the arrangement. The two rows with an empty arrangement are refused for the value itself,
// paper 0 or orientation 3.
const Refusal kRefusals[] = {
    {"no paper flag",
     [] { sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmFields &= ~DM_PAPERSIZE; }); },
     2, 8},
    {"no orientation flag",
     [] {
       sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmFields &= ~DM_ORIENTATION; });
     },
     2, 8},
    {"driver refuses paper 0", [] {}, 2, 0},
    {"driver refuses orientation 3", [] {}, 3, 8},
    {"driver check refuses", [] {
       // The check turns down exactly the paper asked for here; the A4 in force would pass it.
       sim::spool::SetDriverCheck("Office", [](const DEVMODEA& d) { return d.dmPaperSize != 8; });
     }, 2, 8},
    {"SetPrinterA denied", [] { sim::spool::DenySetPrinter("Office"); }, 2, 8},
};

class PrinterThatRefuses : public KorvelPrinters, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PrinterThatRefuses, KeepsItsSettings) {
  const Refusal& c = GetParam();
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  c.arrange();
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", c.orientation, c.paper, &before), 0);
  EXPECT_EQ(Orientation("Office"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("Office"), DMPAPER_A4);
  EXPECT_EQ(before, OrientationAndPaperFields(1, 9));  // read before the refusal
  EXPECT_TRUE(sim::broadcast::Log().empty());
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, PrinterThatRefuses, ::testing::ValuesIn(kRefusals),
                         CaseName<Refusal>);

TEST_F(KorvelPrinters, LevelTwoWithoutDeviceModeAsksTheDriver) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "Bare";
  wanted.info_has_devmode = false;
  wanted.orientation = DMORIENT_LANDSCAPE;
  sim::spool::AddPrinter(wanted);
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Bare", 1, DMPAPER_A4, &before), 1);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Orientation("Bare"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("Bare"), DMPAPER_A4);
  EXPECT_EQ(sim::CallDetails("DocumentPropertiesW"),
            (std::vector<std::string>{"Bare mode=0", "Bare mode=2", "Bare mode=0", "Bare mode=10"}));
}

// A driver's device mode that ends before the orientation or the paper (its
// public part is shorter, its private bytes follow) gives neither: nothing is
// read from past its end, nothing is set, and the printer keeps its values.
// The public size and private bytes of the driver's device mode.
class ShortDeviceModeWithoutBothMembers
    : public KorvelPrinters,
      public ::testing::WithParamInterface<std::tuple<WORD, WORD>> {};

TEST_P(ShortDeviceModeWithoutBothMembers, ChangesNothing) {
  const auto& [public_size, driver_extra] = GetParam();
  sim::spool::PrinterSpec wanted;
  wanted.name = "Old";
  wanted.info_has_devmode = false;  // the driver's own device mode is used
  wanted.orientation = DMORIENT_LANDSCAPE;
  wanted.paper_size = DMPAPER_LETTER;
  wanted.public_size = public_size;
  wanted.driver_extra = driver_extra;
  sim::spool::AddPrinter(wanted);
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Old", 1, DMPAPER_A4, &before), 0);
  EXPECT_FALSE(before.has_value());
  EXPECT_EQ(Orientation("Old"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("Old"), DMPAPER_LETTER);
}

// The orientation takes bytes 44 and 45 of the structure and the paper size bytes 46 and 47. A
// public size of 44 thus holds neither, 46 only the orientation, and 47 half of the paper size; 48
// would be the first to hold both.
INSTANTIATE_TEST_SUITE_P(
    KorvelPrinters, ShortDeviceModeWithoutBothMembers,
    ::testing::Values(std::tuple<WORD, WORD>{44, 0}, std::tuple<WORD, WORD>{44, 16},
                      std::tuple<WORD, WORD>{46, 0}, std::tuple<WORD, WORD>{46, 16},
                      std::tuple<WORD, WORD>{47, 16}),
    [](const ::testing::TestParamInfo<std::tuple<WORD, WORD>>& i) {
      // The tuple has no label of its own, so the test name is built from its numbers, such as
      // Public47Private16. GoogleTest accepts only letters, digits and underscores there.
      return "Public" + std::to_string(std::get<0>(i.param)) + "Private" +
             std::to_string(std::get<1>(i.param));
    });

TEST_F(KorvelPrinters, UnknownPrinterChangesNothing) {
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Nowhere", 2, 9, &before), 0);
  EXPECT_EQ(SetPrinterPaperAndOrientation(",,,", 2, 9, &before), 0);
  EXPECT_FALSE(before.has_value());
}

TEST_F(KorvelPrinters, SetPaperAndOrientationFailingAtEachCall) {
  int result = -1;
  for (bool has_devmode : {true, false}) {
    SCOPED_TRACE(has_devmode ? "device mode in level 2" : "device mode from the driver");
    ForEachInjectedFailure(
        [has_devmode] {
          ResetProcessState();
          sim::spool::PrinterSpec wanted;
          wanted.name = "Office";
          wanted.paper_size = DMPAPER_A4;
          wanted.info_has_devmode = has_devmode;
          sim::spool::AddPrinter(wanted);
        },
        [&] { result = SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3); },
        [&](const InjectedCall& call) {
          const bool only_the_broadcast = call.name == "SendMessageTimeoutW" || FindsASystemFunction(call.name);
          EXPECT_EQ(result, only_the_broadcast ? 1 : 0);
          EXPECT_EQ(Orientation("Office"), only_the_broadcast ? 2 : 1);
          EXPECT_EQ(Paper("Office"), only_the_broadcast ? DMPAPER_A3 : DMPAPER_A4);
          EXPECT_EQ(sim::Leaks(), "");
        });
  }
}

// Device modes that another program stored: their bytes, whatever their
// members claim. The driver is given a block of its own size to write into,
// and reads no more of the stored one than the spooler handed out.
struct StoredDevMode {
  const char* what;
  WORD dm_size;          // the stored record's dmSize
  WORD dm_driver_extra;  // ... and its dmDriverExtra
  size_t bytes;          // how many bytes the spooler keeps
};
std::ostream& operator<<(std::ostream& out, const StoredDevMode& c) { return out << c.what; }
// The second row claims 30000 private bytes where 200 follow, and the third claims a full public
// part in a block of 120 bytes. All rows reach past byte 48, so orientation and paper can be read
// in each.
const StoredDevMode kStoredDevModes[] = {
    {"no driver part", sizeof(DEVMODEA), 0, sizeof(DEVMODEA)},
    {"a driver part running past its end", sizeof(DEVMODEA), 30000, sizeof(DEVMODEA) + 200},
    {"a public part longer than the block", sizeof(DEVMODEA), 0, 120},
    {"an older, shorter public part", 120, 0, 120},
};

class StoredDeviceMode : public KorvelPrinters,
                         public ::testing::WithParamInterface<StoredDevMode> {};

TEST_P(StoredDeviceMode, IsChangedWithTheRestOfTheRecordAsItWas) {
  const StoredDevMode& c = GetParam();
  // The spooler's level-2 record with its texts after the device mode, and
  // with the device mode last, so that one cut short ends at the block's end:
  // a read past it, or a copy that claims more than it holds, leaves the block.
  for (bool last : {false, true}) {
    SCOPED_TRACE(last ? "the device mode last in the record" : "the texts last in the record");
    sim::Reset();
    ResetProcessState();
    AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);  // its driver's part: 16 bytes
    sim::spool::PlaceDevModeLast("Office", last);
    sim::spool::LevelTwoTexts texts = sim::spool::Texts("Office");
    texts.comment = "second floor";
    texts.location = "by the stairs";
    DEVMODEA dm = sim::spool::DefaultDevMode("Office");
    dm.dmSize = c.dm_size;
    dm.dmDriverExtra = c.dm_driver_extra;
    std::string stored(reinterpret_cast<const char*>(&dm), sizeof dm);
    stored.resize(c.bytes, 'x');
    sim::spool::SetStoredDevMode("Office", stored);
    const sim::spool::LevelTwoTexts before = sim::spool::Texts("Office");

    std::optional<DevModeFields> former;
    EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3, &former), 1);
    EXPECT_EQ(former, OrientationAndPaperFields(DMORIENT_PORTRAIT, DMPAPER_A4));
    EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
    EXPECT_EQ(Paper("Office"), DMPAPER_A3);
    const sim::spool::LevelTwoTexts after = sim::spool::Texts("Office");
    EXPECT_EQ(after.print_processor, "WinPrint");
    EXPECT_EQ(after.datatype, "RAW");
    EXPECT_TRUE(after == before);
    // The driver's own whole device mode is what the user's programs see now.
    EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmDriverExtra, 16);
    // No device mode handed to the driver or the spooler claimed more than
    // its block holds.
    EXPECT_EQ(sim::Leaks(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, StoredDeviceMode, ::testing::ValuesIn(kStoredDevModes),
                         CaseName<StoredDevMode>);

// What is handed on of a stored device mode: the bytes the block holds of
// it, its members saying no more.
struct StoredCopy {
  const char* what;
  WORD dm_size, dm_driver_extra;  // as stored
  size_t bytes;                   // how many the block holds from its start
  size_t copy_bytes;              // the copy's size (0: no copy)
  WORD copy_dm_size, copy_dm_driver_extra;
};
std::ostream& operator<<(std::ostream& out, const StoredCopy& c) { return out << c.what; }
constexpr WORD kAnsiSize = sizeof(DEVMODEA);
const StoredCopy kStoredCopies[] = {
    {"whole, with its driver part", kAnsiSize, 16, kAnsiSize + 16u, kAnsiSize + 16u, kAnsiSize, 16},
    {"whole, no driver part", kAnsiSize, 0, kAnsiSize, kAnsiSize, kAnsiSize, 0},
    {"a driver part running past the block", kAnsiSize, 30000, kAnsiSize + 200u, kAnsiSize, kAnsiSize, 0},
    {"a driver part one byte short", kAnsiSize, 16, kAnsiSize + 15u, kAnsiSize, kAnsiSize, 0},
    {"a public part longer than the block", kAnsiSize, 16, 120, 120, 120, 0},
    {"an older, shorter public part", 120, 4, 124, 124, 120, 4},
    {"too short to hold its sizes", kAnsiSize, 0, offsetof(DEVMODEA, dmDriverExtra) + 1, 0, 0, 0},
};

class StoredDeviceModeCopy : public KorvelPrinters, public ::testing::WithParamInterface<StoredCopy> {};

TEST_P(StoredDeviceModeCopy, HoldsWhatTheBlockHoldsAndClaimsNoMore) {
  const StoredCopy& c = GetParam();
  std::vector<BYTE> block(c.bytes);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 7 + 1);
  auto put = [&](size_t offset, WORD value) {
    if (offset + sizeof value <= block.size()) std::memcpy(block.data() + offset, &value, sizeof value);
  };
  put(offsetof(DEVMODEA, dmSize), c.dm_size);
  put(offsetof(DEVMODEA, dmDriverExtra), c.dm_driver_extra);
  size_t size = 99;
  const UniqueGlobal copy = StoredDevModeCopy(reinterpret_cast<const DEVMODEA*>(block.data()), block.size(), &size);
  ASSERT_EQ(size, c.copy_bytes);
  ASSERT_EQ(static_cast<bool>(copy), c.copy_bytes != 0);
  if (!copy) return;
  const auto* out = BlockAs<DEVMODEA>(copy);
  EXPECT_EQ(out->dmSize, c.copy_dm_size);
  EXPECT_EQ(out->dmDriverExtra, c.copy_dm_driver_extra);
  EXPECT_LE(size_t{out->dmSize} + out->dmDriverExtra, size);
  // Every other byte as stored.
  std::vector<BYTE> expected(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
  std::memcpy(expected.data() + offsetof(DEVMODEA, dmSize), &c.copy_dm_size, sizeof(WORD));
  std::memcpy(expected.data() + offsetof(DEVMODEA, dmDriverExtra), &c.copy_dm_driver_extra, sizeof(WORD));
  EXPECT_EQ(std::memcmp(out, expected.data(), size), 0);
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, StoredDeviceModeCopy, ::testing::ValuesIn(kStoredCopies),
                         CaseName<StoredCopy>);

}  // namespace

namespace {

using namespace korvel_test;

// A user who had no device mode of their own gets none again where the one
// the request gave them holds nothing but the members it set that the
// printer's own does not, and the spooler removes it; else it stays (and the
// put-back sets the user's former values in it).
struct Removal {
  const char* what;
  std::function<void()> arrange;  // after the request's own device mode is in place
  int removed;
};
std::ostream& operator<<(std::ostream& out, const Removal& c) { return out << c.what; }
const Removal kRemovals[] = {
    {"only the request's members differ", [] {}, 1},
    {"the user set copies since", [] { sim::spool::EditUserDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 5; }); },
     0},
    {"the printer's own copies changed since",
     [] { sim::spool::EditGlobalDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 2; }); }, 0},
    {"the printer's own paper changed since",
     [] { sim::spool::EditGlobalDevMode("Office", [](DEVMODEA& d) { d.dmPaperSize = DMPAPER_LEGAL; }); }, 1},
    {"the spooler refuses", [] { sim::FailCall("SetPrinterW", 1); }, 0},
    {"the printer's own cannot be read", [] { sim::FailCall("GetPrinterW", 1); }, 0},
};

class UsersOwnRemoval : public KorvelPrinters, public ::testing::WithParamInterface<Removal> {};

TEST_P(UsersOwnRemoval, OnlyWhereNothingOfTheUsersIsLost) {
  const Removal& c = GetParam();
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  ASSERT_EQ(SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3), 1);
  ASSERT_TRUE(sim::spool::UserDevMode("Office"));
  // The put-back's read: the user's former values to be merged back.
  PreparedDefaults prepared = PrepareDefaultsAt("Office", OrientationAndPaperFields(1, DMPAPER_A4), DefaultsLevel::User);
  ASSERT_EQ(prepared.status(), PreparedDefaults::Status::Ready);
  ASSERT_TRUE(prepared.users_own());
  c.arrange();
  const size_t announced = sim::broadcast::Log().size();
  EXPECT_EQ(prepared.RemoveUsersOwn(), c.removed);
  EXPECT_EQ(sim::spool::UserDevMode("Office"), c.removed == 0);
  // Announced where it went.
  EXPECT_EQ(sim::broadcast::Log().size() - announced, static_cast<size_t>(c.removed));
  if (!c.removed) {
    EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
    sim::ClearFailures();
    EXPECT_EQ(prepared.Commit(), 1);
    EXPECT_EQ(Orientation("Office"), DMORIENT_PORTRAIT);
    EXPECT_EQ(Paper("Office"), DMPAPER_A4);
  }
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, UsersOwnRemoval, ::testing::ValuesIn(kRemovals), CaseName<Removal>);

// A change asked for at a level is made there or not at all: the user's own
// on a system without it is unreadable (no fall back to the printer's), and
// the printer's is read from its record alone, never from the user's level.
TEST_F(KorvelPrinters, AChangeAtALevelIsMadeThereOrNotAtAll) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  const DevModeFields wanted = OrientationAndPaperFields(2, DMPAPER_A3);
  {
    PreparedDefaults printers = PrepareDefaultsAt("Office", wanted, DefaultsLevel::Printer);
    EXPECT_EQ(printers.status(), PreparedDefaults::Status::Ready);
    EXPECT_EQ(printers.level(), DefaultsLevel::Printer);
    EXPECT_EQ(Levels("GetPrinterW"), (std::vector<std::string>{"level=2", "level=2"}));
  }
  sim::ClearCalls();
  OnNt4();
  ResetProcessState();
  PreparedDefaults users = PrepareDefaultsAt("Office", wanted, DefaultsLevel::User);
  EXPECT_EQ(users.status(), PreparedDefaults::Status::Unreadable);
  EXPECT_EQ(users.Commit(), 0);
  EXPECT_EQ(Levels("GetPrinterW"), std::vector<std::string>{"level=9"});
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"), 0);
}

}  // namespace
