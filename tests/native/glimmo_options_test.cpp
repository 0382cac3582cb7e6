// The command line, the options store and the loading of the options.
#include <string>

#include "platform/sim/control/all.h"
#include "tests/native/glimmo_fixture.h"

namespace {

using glimmo_test::GlimmoTest;

// Checks the command line's tail, the reading and writing of one option text in the simulated
// registry, and the loading of those texts into the three flags. A flag changes only when its
// value can be read as REG_SZ text: exactly "1" gives 1, the other texts tried give 0, and a
// failed read keeps the flag. Each test that loads flags therefore starts them at 1, so that a
// kept flag and a cleared one look different. Key counts of zero show that reads and writes close
// what they opened.
struct TailCase {
  const char* command_line;
  const char* tail;
};

class CommandLineTailTest : public ::testing::TestWithParam<TailCase> {};

// A leading quote makes the name run to the next quote, after which no blank is needed; otherwise
// the name ends at the first character up to 0x20. Characters up to 0x20 are then skipped.
TEST_P(CommandLineTailTest, SkipsTheProgramNameAndTheBlanksAfterIt) {
  EXPECT_STREQ(CommandLineTail(GetParam().command_line), GetParam().tail);
}

// The quote inside C:\a"b does not start a quoted name, or the line would count as unterminated
// and give an empty tail. Byte 0xe8 must be compared unsigned: as a negative char it would fall
// below 0x20 and be skipped as a blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTailTest,
    ::testing::Values(TailCase{"Glimmo.exe", ""}, TailCase{"Glimmo.exe   ", ""},
                      TailCase{"Glimmo.exe \t\r\n\x01\x1f ", ""},
                      TailCase{"\"C:\\Program Files\\Glimmo.exe\"", ""},
                      TailCase{"\"C:\\Program Files\\Glimmo.exe\"  \t", ""},
                      TailCase{"\"C:\\Program Files\\Glimmo.exe\" x", "x"},
                      TailCase{"\"C:\\a b\\Glimmo.exe\"x", "x"},
                      TailCase{"Glimmo.exe !", "!"},
                      TailCase{"Glimmo.exe\t-opzioni altro", "-opzioni altro"},
                      TailCase{"C:\\a\"b\\Glimmo.exe  /s", "/s"},
                      TailCase{"\"unterminated name", ""}, TailCase{"", ""},
                      TailCase{"Glimmo.exe \x7f", "\x7f"},
                      TailCase{"Glimmo.exe \xe8", "\xe8"}),
    [](const ::testing::TestParamInfo<TailCase>& i) { return "Line" + std::to_string(i.index); });

// EXPECT_STREQ tells a null pointer from "", so the result must be a real empty string.
TEST(CommandLineTailNull, ANullCommandLineIsEmpty) { EXPECT_STREQ(CommandLineTail(nullptr), ""); }

// What a stored value turns an option into, read from a store where the
// other two values are absent.
struct ValueCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* label;
  DWORD type;
  // A std::string keeps zero bytes inside the data, which is why the table passes explicit lengths
  // for them.
  std::string bytes;
  bool read;          // ReadRegistryText gives 1
  std::string text;   // and this text
  int option;         // FitToPage after LoadSnapshotOptions
};

class StoredValueTest : public ::testing::TestWithParam<ValueCase> {
 protected:
  void SetUp() override { glimmo_test::FreshProcess(); }
};

TEST_P(StoredValueTest, ReadsTheTextAndSetsTheOption) {
  const ValueCase& c = GetParam();
  sim::reg::SetValue(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", c.type, c.bytes);

  char text[kRegistryTextSize];
  // With no zero bytes in the buffer beforehand, a reader that forgot the terminator, even on
  // failure, would leave x characters in the text.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(ReadRegistryText(kOptionsKey, "FitToPage", text), c.read ? 1 : 0);
  EXPECT_EQ(std::string(text), c.text);

  SnapshotOptions = SnapshotFlags{1, 1, 1};
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, c.option);
  EXPECT_EQ(SnapshotOptions.Center, 1);
  EXPECT_EQ(SnapshotOptions.EntireWindow, 1);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
}

// " 1" and "01" turn the option off, so the text is compared whole and not read as a number. Bytes
// after the first zero do not count: "1\0zz" is still "1". A value of another type is not read at
// all, which is why DwordZero leaves the option at 1.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    ::testing::Values(
        ValueCase{"OneWithZero", REG_SZ, std::string("1\0", 2), true, "1", 1},
        ValueCase{"OneWithoutZero", REG_SZ, "1", true, "1", 1},
        ValueCase{"Zero", REG_SZ, std::string("0\0", 2), true, "0", 0},
        ValueCase{"Empty", REG_SZ, std::string("\0", 1), true, "", 0},
        ValueCase{"NoBytes", REG_SZ, "", true, "", 0},
        ValueCase{"True", REG_SZ, std::string("true\0", 5), true, "true", 0},
        ValueCase{"SpaceOne", REG_SZ, std::string(" 1\0", 3), true, " 1", 0},
        ValueCase{"ZeroOne", REG_SZ, std::string("01\0", 3), true, "01", 0},
        ValueCase{"OneThenGarbageAfterZero", REG_SZ, std::string("1\0zz", 4), true, "1", 1},
        ValueCase{"DwordZero", REG_DWORD, std::string("\0\0\0\0", 4), false, "", 1},
        ValueCase{"DwordOne", REG_DWORD, std::string("\1\0\0\0", 4), false, "", 1},
        ValueCase{"ExpandSzOne", REG_EXPAND_SZ, std::string("1\0", 2), false, "", 1},
        ValueCase{"BinaryOne", REG_BINARY, "1", false, "", 1}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.label); });

TEST_F(GlimmoTest, ATextLongerThanTheBufferIsCutAfter255CharactersAndTurnsTheOptionOff) {
  // 255 characters just fit with their zero; 256 is the first length that loses one.
  for (size_t length : {255u, 256u, 300u, 5000u}) {
    sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", std::string(length, '1'));
    // Eight spare bytes behind the size the reader may use catch a write past its end.
    char text[kRegistryTextSize + 8];
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(ReadRegistryText(kOptionsKey, "Center", text), 1) << length;
    EXPECT_EQ(std::string(text), std::string(length < 255 ? length : 255, '1')) << length;
    for (size_t i = kRegistryTextSize; i < sizeof text; ++i)
      EXPECT_EQ(text[i], 'x') << "byte " << i << " past the buffer was written, length " << length;
    // The pass before left 0 here; without the reset, a load that did nothing would still pass.
    SnapshotOptions.Center = 1;
    LoadSnapshotOptions();
    // The cut text still begins with 1 but is not exactly "1".
    EXPECT_EQ(SnapshotOptions.Center, 0) << length;
  }
}

TEST_F(GlimmoTest, AnEmptyStoreLeavesEveryOptionOn) {
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, 1);
  EXPECT_EQ(SnapshotOptions.Center, 1);
  EXPECT_EQ(SnapshotOptions.EntireWindow, 1);
  // A key without values must act like a missing key.
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kOptionsKey);
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage + SnapshotOptions.Center + SnapshotOptions.EntireWindow, 3);
}

// Over the two loads FitToPage goes 0, 1, Center 1, 0 and EntireWindow 0, 0. No two share a
// pattern, so a mixed-up value name would show.
TEST_F(GlimmoTest, EachOfTheThreeValuesSetsItsOwnOption) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", "0");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "1");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "EntireWindow", "0");
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, 0);
  EXPECT_EQ(SnapshotOptions.Center, 1);
  EXPECT_EQ(SnapshotOptions.EntireWindow, 0);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", "1");
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "0");
  // The flags are not reset first, so FitToPage going from 0 to 1 shows that a load can also turn
  // an option on.
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, 1);
  EXPECT_EQ(SnapshotOptions.Center, 0);
  EXPECT_EQ(SnapshotOptions.EntireWindow, 0);
}

// The read opens the key with more than read rights, so refusing KEY_SET_VALUE alone makes it fail
// and the stored "0" never reaches the flag.
TEST_F(GlimmoTest, AKeyThatRefusesFullAccessLeavesTheOptionsOn) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage", "0");
  sim::reg::DenyAccess(HKEY_LOCAL_MACHINE, kOptionsKey, KEY_SET_VALUE);
  char text[kRegistryTextSize] = "stale";
  EXPECT_EQ(ReadRegistryText(kOptionsKey, "FitToPage", text), 0);
  EXPECT_STREQ(text, "");
  LoadSnapshotOptions();
  EXPECT_EQ(SnapshotOptions.FitToPage, 1);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
}

TEST_F(GlimmoTest, AFailingReadGivesZeroAndTheEmptyTextAndClosesTheKey) {
  // One read queries the value at least twice, and a failure of either query must give the same
  // result.
  for (int nth : {1, 2}) {
    sim::reg::SetText(HKEY_LOCAL_MACHINE, kOptionsKey, "Center", "1");
    sim::FailCall("RegQueryValueExA", nth);
    char text[kRegistryTextSize] = "stale";
    EXPECT_EQ(ReadRegistryText(kOptionsKey, "Center", text), 0) << nth;
    EXPECT_STREQ(text, "") << nth;
    EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0) << nth;
  }
  // Center is still stored from the loop, so the 0 comes from the failed open and not from a
  // missing value.
  sim::FailCall("RegOpenKeyExA");
  char text[kRegistryTextSize] = "stale";
  EXPECT_EQ(ReadRegistryText(kOptionsKey, "Center", text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(GlimmoTest, AWriteCreatesTheMissingKeysVolatileAndStoresTheTextWithItsZero) {
  ASSERT_FALSE(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby"));
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", "1"), 1);
  EXPECT_TRUE(sim::reg::IsVolatile(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby"));
  EXPECT_TRUE(sim::reg::IsVolatile(HKEY_LOCAL_MACHINE, kOptionsKey));
  EXPECT_EQ(sim::reg::ValueType(HKEY_LOCAL_MACHINE, kOptionsKey, "Center"), REG_SZ);
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, "Center"), std::string("1\0", 2));
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", "0"), 1);
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, "Center"), std::string("0\0", 2));
  // A null text is stored as an empty one, a single zero byte.
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", nullptr), 1);
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, "Center"), std::string("\0", 1));
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
  // Three writes give three create calls: RegCreateKeyExA also opens a key that exists. Each asks
  // for KEY_ALL_ACCESS, 0xf003f, and REG_OPTION_VOLATILE, 1.
  std::vector<std::string> creates = sim::CallDetails("RegCreateKeyExA");
  ASSERT_EQ(creates.size(), 3u);
  for (const std::string& d : creates)
    EXPECT_NE(d.find("Software\\Ostrova Quenby\\Glimmo access=0xf003f options=1"), std::string::npos)
        << d;
}

// The volatile option counts only when a key is made, so a write leaves a permanent key permanent.
TEST_F(GlimmoTest, AnExistingKeyKeepsItsKind) {
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kOptionsKey, false);
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "FitToPage", "0"), 1);
  EXPECT_FALSE(sim::reg::IsVolatile(HKEY_LOCAL_MACHINE, kOptionsKey));
  EXPECT_EQ(glimmo_test::Text(HKEY_LOCAL_MACHINE, kOptionsKey, "FitToPage"), std::string("0\0", 2));
}

TEST_F(GlimmoTest, AWriteReportsEachFailingStep) {
  sim::FailCall("RegCreateKeyExA");
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", "1"), 0);
  sim::FailCall("RegSetValueExA");
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", "1"), 0);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0) << "the key is closed after a failed write";
  // A failed close makes the write report 0 even though the steps before it succeeded.
  sim::FailCall("RegCloseKey");
  EXPECT_EQ(WriteRegistryText(kOptionsKey, "Center", "1"), 0);
  sim::reg::DenyCreate(HKEY_LOCAL_MACHINE, "Software");
  EXPECT_EQ(WriteRegistryText("Software\\Nuovo\\Glimmo", "Center", "1"), 0);
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Nuovo"));
}

}  // namespace
