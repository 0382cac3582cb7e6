// The browser's page-setup values: the walk to the key, reading and writing.
#include <gtest/gtest.h>

#include <string>

#include "korvel_fixture.h"
#include "platform/sim/control/all.h"
#include "print_library/settings/page_setup_store.h"
#include "print_library/settings/process_state.h"

namespace {

using korvel_test::kPageSetupKey;

class KorvelStore : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

TEST_F(KorvelStore, FirstReadCreatesTheEmptyPathAndGivesEmpty) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, "Software");
  EXPECT_EQ(ReadPageSetupValue("margin_left"), "");
  EXPECT_TRUE(sim::reg::KeyExists(HKEY_CURRENT_USER, kPageSetupKey));
  EXPECT_TRUE(sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey).empty());
  EXPECT_FALSE(sim::reg::IsVolatile(HKEY_CURRENT_USER, kPageSetupKey));
}

TEST_F(KorvelStore, ReadingAMissingValueCreatesNothing) {
  korvel_test::SetPageSetupValue("header", "&w");
  EXPECT_EQ(ReadPageSetupValue("footer"), "");
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey),
            std::vector<std::string>{"header"});
}

TEST_F(KorvelStore, DataUpToTheFirstZeroOrWhole) {
  struct Case {
    std::string bytes;
    DWORD type;
    std::string text;
  } cases[] = {
      {std::string("0.750000\0", 9), REG_SZ, "0.750000"},
      {std::string("no zero"), REG_SZ, "no zero"},
      {std::string("ab\0cd\0", 6), REG_SZ, "ab"},
      {std::string("\0", 1), REG_SZ, ""},
      {std::string(), REG_SZ, ""},
      {std::string("\x01\x00\x00\x00", 4), REG_DWORD, "\x01"},
      {std::string("raw bytes"), REG_BINARY, "raw bytes"},
      {std::string(5000, 'x'), REG_SZ, std::string(5000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    sim::reg::SetValue(HKEY_CURRENT_USER, kPageSetupKey, "v", c.type, c.bytes);
    EXPECT_EQ(ReadPageSetupValue("v"), c.text);
    UniqueKey key = OpenPageSetupKey();
    ASSERT_TRUE(key);
    std::string text = "stale";
    EXPECT_TRUE(QueryPageSetupValue(key.get(), "v", &text));
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(KorvelStore, MarginsInThousandthsMissingOnesZero) {
  korvel_test::SetPageSetupValue("margin_left", "0.750000");
  korvel_test::SetPageSetupValue("margin_right", "1.5");
  korvel_test::SetPageSetupValue("margin_bottom", "0.0005");
  const MarginRect m = ReadPageSetupMargins();  // no "margin_top"
  EXPECT_EQ(m.left, 750);
  EXPECT_EQ(m.right, 1500);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.bottom, 0);
}

TEST(AnyMarginSet, OneSideIsEnough) {
  const struct {
    MarginRect margins;  // left, top, right, bottom
    bool set;
  } cases[] = {
      {{0, 0, 0, 0}, false}, {{1, 0, 0, 0}, true},  {{0, 1, 0, 0}, true},
      {{0, 0, 1, 0}, true},  {{0, 0, 0, -1}, true}, {{750, 500, 750, 1000}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(AnyMarginSet(c.margins), c.set);
}

TEST_F(KorvelStore, QueryOfAMissingValueSaysSoAndEmptiesTheText) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, kPageSetupKey);
  UniqueKey key = OpenPageSetupKey();
  ASSERT_TRUE(key);
  std::string text = "stale";
  EXPECT_FALSE(QueryPageSetupValue(key.get(), "printer", &text));
  EXPECT_EQ(text, "");
}

TEST_F(KorvelStore, FailedSecondQueryGivesAnExistingValueWithEmptyText) {
  korvel_test::SetPageSetupValue("header", "kept");
  UniqueKey key = OpenPageSetupKey();
  ASSERT_TRUE(key);
  sim::FailCall("RegQueryValueExW", 2);
  std::string text = "stale";
  EXPECT_TRUE(QueryPageSetupValue(key.get(), "header", &text));
  EXPECT_EQ(text, "");
}

TEST_F(KorvelStore, WritesAreRegSzOfLengthPlusOne) {
  // On the NT family the registry keeps the text in UTF-16: a unit a
  // character and a zero unit; on the 95/98 family the code page's bytes and
  // a zero byte.
  for (DWORD platform : {static_cast<DWORD>(VER_PLATFORM_WIN32_NT), static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS)}) {
    sim::Reset();
    ResetProcessState();
    sim::ole::SetPlatform(platform);
    korvel_test::SetPageSetupValue("header", "old");
    korvel_test::SetPageSetupValue("margin_left", "0.5");
    UniqueKey key = OpenPageSetupKey();
    ASSERT_TRUE(key);
    EXPECT_TRUE(WritePageSetupValue(key.get(), "header", ""));
    EXPECT_TRUE(WritePageSetupValue(key.get(), "margin_left", "0.750000"));
    EXPECT_EQ(sim::reg::ValueType(HKEY_CURRENT_USER, kPageSetupKey, "header"), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(sim::reg::StoredBytes(HKEY_CURRENT_USER, kPageSetupKey, "header"), std::string("\0\0", 2));
    EXPECT_EQ(sim::reg::StoredBytes(HKEY_CURRENT_USER, kPageSetupKey, "margin_left"),
              std::string("0\0.\0" "7\0" "5\0" "0\0" "0\0" "0\0" "0\0\0\0", 18));
    key.reset();
    EXPECT_EQ(sim::CountCalls(platform == VER_PLATFORM_WIN32_NT ? "RegSetValueExW" : "RegSetValueExA"), 2);
  }
}

// A text outside the code page: written and read through the Unicode
// functions it comes back whole; a value of the user's in any script is read
// and written back byte for byte.
TEST_F(KorvelStore, TextsInAnyScriptPassWhole) {
  struct Case {
    const char* what;
    const char* utf8;
    std::u16string wide;
  } cases[] = {
      {"Greek and Chinese", "\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC &p \xE4\xB8\xAD\xE6\x96\x87",
       u"\u0391\u03BD\u03B1\u03C6\u03BF\u03C1\u03AC &p \u4E2D\u6587"},
      {"an arrow and Omega, which the code page maps best-fit", "Page &p \xE2\x86\x92 &P \xC2\xB7 \xCE\xA9",
       u"Page &p \u2192 &P \u00B7 \u03A9"},
      {"Latin-1", "B\xC3\xBCro", u"B\u00FCro"},
      {"a pair of surrogates", "\xF0\x9F\x96\xA8", u"\U0001F5A8"},
  };
  for (const Case& c : cases) {
    korvel_test::SetPageSetupValue("header", "old");
    UniqueKey key = OpenPageSetupKey();
    ASSERT_TRUE(key);
    EXPECT_TRUE(WritePageSetupValue(key.get(), "header", c.utf8)) << c.what;
    EXPECT_EQ(sim::reg::TextW(HKEY_CURRENT_USER, kPageSetupKey, "header"), c.wide) << c.what;
    std::string text;
    EXPECT_TRUE(QueryPageSetupValue(key.get(), "header", &text)) << c.what;
    EXPECT_EQ(text, c.utf8) << c.what;

    // The value as the user's own program stored it, read and written back.
    const std::string stored = sim::reg::StoredBytes(HKEY_CURRENT_USER, kPageSetupKey, "header");
    StoredValue value;
    ASSERT_EQ(ReadStoredValue(key.get(), "header", StoredForm(), &value), ValueRead::Read) << c.what;
    EXPECT_EQ(value.form, ValueForm::Utf16) << c.what;
    EXPECT_EQ(TextOfStored(value), c.utf8) << c.what;
    sim::reg::SetText(HKEY_CURRENT_USER, kPageSetupKey, "header", "changed");
    EXPECT_TRUE(WriteStoredValue(key.get(), "header", value)) << c.what;
    EXPECT_EQ(sim::reg::StoredBytes(HKEY_CURRENT_USER, kPageSetupKey, "header"), stored) << c.what;
  }
}

TEST_F(KorvelStore, LongTextsAreWrittenWhole) {
  korvel_test::SetPageSetupValue("header", "old");
  UniqueKey key = OpenPageSetupKey();
  ASSERT_TRUE(key);
  for (size_t length : {499u, 500u, 501u, 4000u}) {
    std::string text(length, 'h');
    text[length - 1] = 'E';
    WritePageSetupValue(key.get(), "header", text);
    EXPECT_EQ(korvel_test::PageSetupText("header"), text) << length;
  }
}

TEST_F(KorvelStore, SoftwareWithoutWriteAccessGivesNoKey) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, kPageSetupKey);
  korvel_test::SetPageSetupValue("header", "x");
  sim::reg::DenyAccess(HKEY_CURRENT_USER, "Software", KEY_SET_VALUE);
  EXPECT_FALSE(OpenPageSetupKey());
  EXPECT_EQ(ReadPageSetupValue("header"), "");
}

// A level of the walk that cannot be created.
class DeniedLevel : public KorvelStore, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeniedLevel, GivesNoKeyAndClosesAll) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, GetParam());
  sim::reg::DenyCreate(HKEY_CURRENT_USER, GetParam());
  EXPECT_FALSE(OpenPageSetupKey());
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
}

INSTANTIATE_TEST_SUITE_P(KorvelStore, DeniedLevel,
                         ::testing::Values("Software\\Microsoft", "Software\\Microsoft\\Internet Explorer"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index ? "InternetExplorer" : "Microsoft");
                         });

// The open of "Software" (1) or the creation of a level below it (2 to 4)
// fails.
class FailingLevel : public KorvelStore, public ::testing::WithParamInterface<int> {};

TEST_P(FailingLevel, GivesNoKeyAndClosesAll) {
  const int nth = GetParam();
  korvel_test::SetPageSetupValue("header", "x");
  if (nth == 1) sim::FailCall("RegOpenKeyExA");
  else sim::FailCall("RegCreateKeyExA", nth - 1);
  EXPECT_FALSE(OpenPageSetupKey());
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 0);
}

std::string LevelName(const ::testing::TestParamInfo<int>& i) {
  const char* const names[] = {"Software", "Microsoft", "InternetExplorer", "PageSetup"};
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(KorvelStore, FailingLevel, ::testing::Values(1, 2, 3, 4), LevelName);

TEST_F(KorvelStore, AtMostTwoKeysOpenAtOnce) {
  sim::reg::CreateKey(HKEY_CURRENT_USER, "Software");
  UniqueKey key = OpenPageSetupKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(sim::Outstanding(sim::Res::Key), 1);
  std::vector<std::string> seq;
  for (const sim::Call& c : sim::Calls()) seq.push_back(c.name);
  EXPECT_EQ(seq, (std::vector<std::string>{"RegOpenKeyExA", "RegCreateKeyExA", "RegCloseKey",
                                           "RegCreateKeyExA", "RegCloseKey", "RegCreateKeyExA",
                                           "RegCloseKey"}));
  EXPECT_EQ(sim::CallDetails("RegCreateKeyExA")[2], "PageSetup access=0x2001f options=0");
}

}  // namespace
