// The browser version check and the system error message.
#include <gtest/gtest.h>

#include <algorithm>

#include "korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "platform/sim/frame/library_load.h"
#include "print_library/base/message_box.h"
#include "print_library/settings/browser_version.h"
#include "print_library/settings/text_numbers.h"

#include <cmath>

namespace {

using korvel_test::kVersionKey;

// Each test gets a fresh process state with the library loaded, puts its own value or keys into
// the simulated registry, runs the check and reads back BrowserVersion, the message boxes and the
// recorded calls.
class KorvelVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    SimulateLibraryLoad("C:\\windows\\system32\\Korvel.dll");
    // The call record is emptied after the load, so tests that list or count calls see only what
    // the check did.
    sim::ClearCalls();
  }
  void TearDown() override {
    // Counted before the unload, so that a key or block the check still holds shows here whatever
    // the unload does.
    EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0) << sim::Leaks();
    EXPECT_EQ(sim::Outstanding(sim::Res::LocalBlock), 0) << sim::Leaks();
    SimulateLibraryUnload();
  }
  // The bytes are stored as given, with no zero added: a case that wants a terminator counts it in
  // the length, as in "5.5000\0" with 7.
  void SetIE(const std::string& bytes, DWORD type = REG_SZ) {
    sim::reg::SetValue(HKEY_LOCAL_MACHINE, kVersionKey, "IE", type, bytes);
  }
};

// Reading stops at the first character that cannot continue the number, so "5.50.4807.2300" gives
// 5.5. An empty value still counts as found: it gives 1 and version 0.0, where a missing value
// gives 0.
TEST_F(KorvelVersion, ValueTexts) {
  struct Case {
    std::string bytes;
    double version;
  } cases[] = {
      {std::string("5.5000\0", 7), 5.5},
      {std::string("6.0\0", 4), 6.0},
      {std::string("5.01\0", 5), 5.01},
      {std::string("5.50.4807.2300\0", 15), 5.5},
      {std::string("5.0002\0", 7), 5.0002},
      {std::string("\0", 1), 0.0},
      {std::string(), 0.0},
      {std::string("7.25"), 7.25},                  // no terminating zero: read whole
      {std::string("5.5\0" "9", 5), 5.5},           // read up to the zero byte
      {std::string("  8.0xyz\0", 9), 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    SetIE(c.bytes);
    // No case expects -1, so a check that stored nothing would fail here, even in the cases that
    // expect 0.0.
    BrowserVersion = -1;
    EXPECT_EQ(CheckBrowserVersion(), 1);
    EXPECT_EQ(BrowserVersion, c.version);
  }
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
}

TEST_F(KorvelVersion, TypeOfTheValueIsNotExamined) {
  SetIE(std::string("6.5\0", 4), REG_BINARY);
  EXPECT_EQ(CheckBrowserVersion(), 1);
  EXPECT_EQ(BrowserVersion, 6.5);
}

TEST_F(KorvelVersion, EveryLevelIsOpenedToReadValuesOnly) {
  SetIE(std::string("6.0\0", 4));
  CheckBrowserVersion();
  // One open per level, in order from the top, each naming only its own part of the path. Access
  // 0x1 is KEY_QUERY_VALUE alone.
  EXPECT_EQ(sim::CallDetails("RegOpenKeyExA"),
            (std::vector<std::string>{"Software access=0x1 options=0", "Microsoft access=0x1 options=0",
                                      "Internet Explorer access=0x1 options=0",
                                      "Version Vector access=0x1 options=0"}));
  EXPECT_EQ(sim::CountCalls("RegCreateKeyExA"), 0);
}

// A user who is not an administrator reads the machine's part of the
// registry but may not write it: every level refuses write access.
TEST_F(KorvelVersion, AUserWhoMayNotWriteTheMachinesKeysPasses) {
  SetIE(std::string("5.5000\0", 7));
  for (const char* level : {"Software", "Software\\Microsoft", "Software\\Microsoft\\Internet Explorer",
                            kVersionKey})
    sim::reg::DenyAccess(HKEY_LOCAL_MACHINE, level,
                         KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK);
  BrowserVersion = 0;
  EXPECT_EQ(CheckBrowserVersion(), 1);
  // The result 1 would not prove the read, because a refused deeper level also gives 1, with 6.0.
  // Only 5.5 shows that all four levels opened.
  EXPECT_EQ(BrowserVersion, 5.5);
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
}

TEST_F(KorvelVersion, MissingValueShowsFileNotFoundAndKeepsTheVersion) {
  // The key exists but its "IE" value does not. This is the case that fails with a message; a
  // missing key falls back to 6.0 instead.
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kVersionKey);
  BrowserVersion = 6.0;
  EXPECT_EQ(CheckBrowserVersion(), 0);
  EXPECT_EQ(BrowserVersion, 6.0);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "The system cannot find the file specified.\r\n");
  EXPECT_EQ(sim::user::MessageBoxes()[0].caption, "Korvel");
  EXPECT_EQ(sim::user::MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(sim::sys::MessageLanguages(), std::vector<DWORD>{0x0400});
  // Flags 0x1100 are FORMAT_MESSAGE_FROM_SYSTEM and FORMAT_MESSAGE_ALLOCATE_BUFFER; the second
  // makes the system allocate the text, which the caller must free with LocalFree. Code 2 is
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(sim::CallDetails("FormatMessageW"),
            std::vector<std::string>{"flags=0x1100 code=2 lang=0x400"});
}

// A refusal at the top level is an error shown to the user, and the old version stays. The same
// refusal further down gives 6.0 without a box.
TEST_F(KorvelVersion, SoftwareThatCannotBeReadShowsAccessDenied) {
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, "Software");
  sim::reg::DenyAccess(HKEY_LOCAL_MACHINE, "Software", KEY_QUERY_VALUE);
  BrowserVersion = 5.5;
  EXPECT_EQ(CheckBrowserVersion(), 0);
  EXPECT_EQ(BrowserVersion, 5.5);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Access is denied.\r\n");
}

TEST_F(KorvelVersion, MissingLevelsGiveSixSilentlyAndAreNotCreated) {
  struct Case {
    const char* what;
    const char* existing;
  } cases[] = {
      {"only Software", "Software"},
      {"no Internet Explorer", "Software\\Microsoft"},
      {"no version key", "Software\\Microsoft\\Internet Explorer"},
  };
  for (const Case& c : cases) {
    sim::reg::DeleteKey(HKEY_LOCAL_MACHINE, "Software");
    sim::reg::CreateKey(HKEY_LOCAL_MACHINE, c.existing);
    // The case before left 6.0 behind, so the number is cleared to show that this run stored it.
    BrowserVersion = 0;
    EXPECT_EQ(CheckBrowserVersion(), 1) << c.what;
    EXPECT_EQ(BrowserVersion, 6.0) << c.what;
    EXPECT_FALSE(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, kVersionKey)) << c.what;
  }
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
}

TEST_F(KorvelVersion, LevelThatCannotBeOpenedGivesSixSilently) {
  // A readable 5.5 is present below the refused level, so the 6.0 expected here cannot have come
  // from the value.
  SetIE(std::string("5.5\0", 4));
  sim::reg::DenyAccess(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", KEY_QUERY_VALUE);
  EXPECT_EQ(CheckBrowserVersion(), 1);
  EXPECT_EQ(BrowserVersion, 6.0);
  EXPECT_TRUE(sim::user::MessageBoxes().empty());
}

TEST_F(KorvelVersion, FailedSecondReadLeavesSix) {
  SetIE(std::string("5.5\0", 4));
  // One check queries the value twice. The first query succeeds here, and failing the second still
  // gives 1 with the fallback number, not a message.
  sim::FailCall("RegQueryValueExA", 2);
  EXPECT_EQ(CheckBrowserVersion(), 1);
  EXPECT_EQ(BrowserVersion, 6.0);
}

TEST_F(KorvelVersion, SecondCheckStoresTheNewNumberAndAFailureKeepsIt) {
  SetIE(std::string("5.5\0", 4));
  EXPECT_EQ(CheckBrowserVersion(), 1);
  EXPECT_EQ(BrowserVersion, 5.5);
  SetIE(std::string("6.0\0", 4));
  EXPECT_EQ(CheckBrowserVersion(), 1);
  EXPECT_EQ(BrowserVersion, 6.0);
  sim::reg::DeleteKey(HKEY_LOCAL_MACHINE, kVersionKey);
  // The key comes back without its value, which leads to the failing path; with the key gone
  // altogether the check would succeed with 6.0.
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kVersionKey);
  EXPECT_EQ(CheckBrowserVersion(), 0);
  EXPECT_EQ(BrowserVersion, 6.0);
}

TEST_F(KorvelVersion, EachParentClosesAsSoonAsItsChildIsOpen) {
  SetIE(std::string("6.0\0", 4));
  CheckBrowserVersion();
  // The keys held open along the walk (every open succeeds here): never more
  // than a parent and its child, and only the version key while its value is
  // read.
  int open = 0, most = 0;
  std::vector<int> open_at_reads;
  for (const sim::Call& c : sim::Calls()) {
    // Replays the record as a running count: Software 1, Microsoft 2, Software closed 1, and so on
    // down to the version key alone at 1. Holding every level until the end would give 4.
    if (c.name == "RegOpenKeyExA") most = std::max(most, ++open);
    if (c.name == "RegCloseKey") --open;
    if (c.name == "RegQueryValueExA") open_at_reads.push_back(open);
  }
  EXPECT_EQ(most, 2);
  EXPECT_EQ(open_at_reads, (std::vector<int>{1, 1}));
  EXPECT_EQ(open, 0);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
}

// The comparison has no tolerance. 5.5 is exact in binary, so the text "5.5000" meets it, while
// the very next double above it does not.
TEST_F(KorvelVersion, ExactlyFiveFive) {
  EXPECT_TRUE(IsExactly55(5.5));
  EXPECT_TRUE(IsExactly55(TextToDouble("5.5000")));
  EXPECT_FALSE(IsExactly55(5.50001));
  EXPECT_FALSE(IsExactly55(6.0));
  EXPECT_FALSE(IsExactly55(5.499999999999999));
  EXPECT_FALSE(IsExactly55(0.0));
  EXPECT_FALSE(IsExactly55(std::nextafter(5.5, 6.0)));
}

// A code the system has no text for still gets a box, with the number in place of the text.
TEST_F(KorvelVersion, UnknownCodeNamesTheCode) {
  ShowSystemErrorMessage(424242);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "System error 424242.");
}

TEST_F(KorvelVersion, SystemTextIsShownAsGivenAndFreed) {
  sim::sys::SetMessageText(1234, "Something odd.\r\n");
  ShowSystemErrorMessage(1234);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Something odd.\r\n");
  // The buffer that FormatMessageW allocated is given back exactly once, after the box has shown
  // its text, line break included.
  EXPECT_EQ(sim::CountCalls("LocalFree"), 1);
}

}  // namespace
