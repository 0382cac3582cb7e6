// The default printer and a printer's default device mode.
#include <gtest/gtest.h>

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

class KorvelPrinters : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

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
  EXPECT_EQ(sim::CallDetails("GetProfileStringA"),
            std::vector<std::string>{"windows/device size=250"});

  sim::profile::Remove("windows", "device");
  EXPECT_EQ(ReadDefaultPrinter(&name), 1);
  EXPECT_EQ(name, ",,,");

  name = "untouched";
  SetDefaultEntry("");
  EXPECT_EQ(ReadDefaultPrinter(&name), 0);
  EXPECT_EQ(name, "untouched");
}

struct PrinterToOpen {
  const char* what;
  const char* name;
  bool opened;
  std::vector<std::string> opens;  // what the spooler was asked to open
};
std::ostream& operator<<(std::ostream& out, const PrinterToOpen& c) { return out << c.what; }

class OpenPrinterByNameCase : public KorvelPrinters,
                              public ::testing::WithParamInterface<PrinterToOpen> {};

TEST_P(OpenPrinterByNameCase, OpensOnlyANamedPrinter) {
  const PrinterToOpen& c = GetParam();
  AddPrinter("Office");
  {
    UniquePrinter printer = OpenPrinterByName(c.name);
    EXPECT_EQ(static_cast<bool>(printer), c.opened);
    EXPECT_EQ(sim::CallDetails("OpenPrinterA"), c.opens);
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
  UniquePrinter printer = OpenPrinterByName("Office");
  ASSERT_TRUE(printer);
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
  EXPECT_EQ(sim::CallDetails("OpenPrinterA"), std::vector<std::string>{"office no-defaults"});
}

struct SwitchRefusal {
  const char* what;
  std::string name;
  std::string driver, port;
};
std::ostream& operator<<(std::ostream& out, const SwitchRefusal& c) { return out << c.what; }

class SwitchRefused : public KorvelPrinters, public ::testing::WithParamInterface<SwitchRefusal> {};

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
        const bool only_the_broadcast = call.name == "SendMessageTimeoutA";
        EXPECT_EQ(result, only_the_broadcast ? 1 : 0);
        EXPECT_EQ(DefaultEntry(), only_the_broadcast ? "Office,winspool,LPT1:" : "Before,drv,COM1:");
        EXPECT_EQ(sim::Leaks(), "");
      });
}

TEST_F(KorvelPrinters, DeviceModeOfAPrinter) {
  AddPrinter("Office", DMORIENT_LANDSCAPE, DMPAPER_A4);
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Office"), &h, nullptr));
  UniquePrinter printer(h);
  DWORD size = 12345;
  UniqueGlobal dm = GetPrinterDeviceMode("Office", printer.get(), &size);
  ASSERT_TRUE(dm);
  EXPECT_EQ(size, sizeof(DEVMODEA) + 16);
  EXPECT_EQ(GlobalSize(dm.get()), size);
  const DEVMODEA* d = BlockAs<DEVMODEA>(dm);
  EXPECT_EQ(d->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(d->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(d) + sizeof(DEVMODEA), "abcdefghijklmnop", 16), 0);
  EXPECT_EQ(sim::CallDetails("GlobalAlloc")[0], "flags=0x40 bytes=" + std::to_string(size));
  // Without a place for the size the block is the same.
  UniqueGlobal again = GetPrinterDeviceMode("Office", printer.get());
  EXPECT_TRUE(again);
}

TEST_F(KorvelPrinters, DeviceModeFailures) {
  sim::spool::PrinterSpec wanted;
  wanted.name = "Zero";
  wanted.devmode_size_zero = true;
  sim::spool::AddPrinter(wanted);
  AddPrinter("Office");
  for (const char* name : {"Zero", "Office"}) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>(name), &h, nullptr));
    UniquePrinter printer(h);
    if (std::string(name) == "Office") sim::FailCall("DocumentPropertiesA", 2);
    DWORD size = 77;
    EXPECT_FALSE(GetPrinterDeviceMode(name, printer.get(), &size)) << name;
    EXPECT_EQ(size, 0u) << name;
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
        DWORD size = 5;
        UniqueGlobal dm = GetPrinterDeviceMode("Office", printer.get(), &size);
        got = dm ? std::to_string(size) : "none " + std::to_string(size);
      },
      [&](const InjectedCall& call) {
        if (call.name == "OpenPrinterA") return;  // the arrangement's own call
        EXPECT_EQ(got, "none 0");
        EXPECT_EQ(sim::Leaks(), "");
      });
}

TEST_F(KorvelPrinters, SetPaperAndOrientationGivesTheFormerValuesThenSets) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  sim::spool::EditDefaultDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 3; });
  std::optional<DevModeFields> before;
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 2, DMPAPER_A3, &before), 1);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(*before, OrientationAndPaperFields(1, 9));
  EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("Office"), DMPAPER_A3);
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmCopies, 3);  // other members kept
  EXPECT_FALSE(sim::spool::SecurityRewritten("Office"));
  ASSERT_EQ(sim::broadcast::Log().size(), 1u);
  EXPECT_EQ(sim::broadcast::Log()[0].msg, static_cast<UINT>(WM_DEVMODECHANGE));
  EXPECT_EQ(sim::broadcast::Log()[0].text, "Office");
  EXPECT_EQ(sim::broadcast::Log()[0].timeout, 1000u);
  EXPECT_EQ(sim::broadcast::Log()[0].flags, static_cast<UINT>(SMTO_NORMAL | SMTO_ABORTIFHUNG));
  // The driver is asked the size of its device mode, then merges into a block of that size.
  EXPECT_EQ(sim::CallDetails("DocumentPropertiesA"),
            (std::vector<std::string>{"Office mode=0", "Office mode=10"}));
  EXPECT_EQ(sim::CallDetails("SetPrinterA"), std::vector<std::string>{"level=2 command=0"});

  // A second call gives what the first one set.
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 1, DMPAPER_LETTER, &before), 1);
  EXPECT_EQ(*before, OrientationAndPaperFields(2, DMPAPER_A3));
  EXPECT_EQ(Orientation("Office"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("Office"), DMPAPER_LETTER);
}

// A prepared change gives the printer's values and the driver's merge of the
// new ones before anything is set; left uncommitted, the printer stays as it is.
TEST_F(KorvelPrinters, APreparedChangeShowsBothAndChangesNothingUntilCommitted) {
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);
  for (bool go_on : {false, true}) {
    SCOPED_TRACE(go_on);
    const size_t sets = sim::CallDetails("SetPrinterA").size();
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
    EXPECT_EQ(sim::CallDetails("SetPrinterA").size(), sets + (go_on ? 1 : 0));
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
  EXPECT_EQ(SetPrinterPaperAndOrientation("Office", 0x10002, 0x20009), 1);
  EXPECT_EQ(Orientation("Office"), 2);
  EXPECT_EQ(Paper("Office"), 9);
}

struct Refusal {
  const char* what;
  std::function<void()> arrange;
  int32_t orientation, paper;
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.what; }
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
  EXPECT_EQ(sim::CallDetails("DocumentPropertiesA"),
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

INSTANTIATE_TEST_SUITE_P(
    KorvelPrinters, ShortDeviceModeWithoutBothMembers,
    ::testing::Values(std::tuple<WORD, WORD>{44, 0}, std::tuple<WORD, WORD>{44, 16},
                      std::tuple<WORD, WORD>{46, 0}, std::tuple<WORD, WORD>{46, 16},
                      std::tuple<WORD, WORD>{47, 16}),
    [](const ::testing::TestParamInfo<std::tuple<WORD, WORD>>& i) {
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
          const bool only_the_broadcast = call.name == "SendMessageTimeoutA";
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
  AddPrinter("Office", DMORIENT_PORTRAIT, DMPAPER_A4);  // its driver's part: 16 bytes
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
  // The printer now keeps its driver's own whole device mode.
  EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmDriverExtra, 16);
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinters, StoredDeviceMode, ::testing::ValuesIn(kStoredDevModes),
                         CaseName<StoredDevMode>);

}  // namespace
