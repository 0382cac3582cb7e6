// Texts in any script: what the user had comes back byte for byte whatever
// its script, through a request's own end and a killed request's recovery
// alike, and the Unicode entries carry texts outside the code page whole to
// the browser and its page-setup values. The ANSI entries' texts are the
// code page's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/request/lock.h"
#include "print_library/settings/process_state.h"
#include "tests/native/korvel_fixture.h"

namespace {

using namespace korvel_test;

// A value as a program of the user's stored it with the Unicode functions.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
  return bytes;
}

struct UserText {
  const char* what;
  DWORD type;
  std::u16string text;
};

const UserText kUserTexts[] = {
    {"Greek and Chinese", REG_SZ, u"\u0391\u03BD\u03B1\u03C6\u03BF\u03C1\u03AC &p \u4E2D\u6587"},
    {"characters the code page maps best-fit", REG_SZ, u"Page &p \u2192 &P \u00B7 \u03A9"},
    {"a code page's own letters", REG_SZ, u"R\u00E9sum\u00E9 &b &d"},
    {"a character beyond the basic plane", REG_SZ, u"&w \U0001F5A8 &p"},
    {"an expandable text", REG_EXPAND_SZ, u"%USERNAME% \u03A9"},
};

class KorvelUnicode : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    for (const char* name : {"Laser", "Office"}) AddPrinter(name);
    SetDefaultEntry("Laser,winspool,LPT1:");
    SetPageSetupValue("header", "user header");
    SetPageSetupValue("footer", "user footer");
    InstallBrowser("6.0");
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_FALSE(RequestRunning());
  }
  static void SetUserValue(const char* name, const UserText& t) {
    sim::reg::SetStoredValue(HKEY_CURRENT_USER, kPageSetupKey, name, t.type, Utf16Bytes(t.text));
  }
  static std::string Stored(const char* name) {
    return sim::reg::StoredBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
  }
  static std::u16string Wide(const char* name) { return sim::reg::TextW(HKEY_CURRENT_USER, kPageSetupKey, name); }
  // What the browser's page-setup header and footer hold while it prints.
  void WatchPrints() {
    sim::browser::OnExec([this](const sim::browser::ExecCall&) {
      headers_seen.push_back(Wide("header"));
      footers_seen.push_back(Wide("footer"));
    });
  }
  std::vector<std::u16string> headers_seen;
  std::vector<std::u16string> footers_seen;
};

TEST_F(KorvelUnicode, TheUsersValuesComeBackByteForByteAfterARequest) {
  for (const UserText& t : kUserTexts) {
    SetUserValue("header", t);
    SetUserValue("footer", t);
    const std::string header = Stored("header");
    headers_seen.clear();
    WatchPrints();
    EXPECT_EQ(KorvelExecWBPrint("http://host/", 0, "", "REQ-H", "REQ-F", "", 1, 1, "Office"), 1) << t.what;
    EXPECT_EQ(headers_seen, std::vector<std::u16string>{u"REQ-H"}) << t.what;
    EXPECT_EQ(Stored("header"), header) << t.what;
    EXPECT_EQ(Stored("footer"), header) << t.what;
    EXPECT_EQ(sim::reg::ValueType(HKEY_CURRENT_USER, kPageSetupKey, "footer"), t.type) << t.what;
  }
}

TEST_F(KorvelUnicode, AKilledRequestsRecoveryPutsThemBackByteForByte) {
  for (const UserText& t : kUserTexts) {
    SetUserValue("header", t);
    const std::string header = Stored("header");
    sim::browser::OnExec([](const sim::browser::ExecCall&) { sim::FailFromNthCall(1); });
    KorvelExecWBPrint("http://host/", 0, "", "REQ-H", "", "", 1, 1, "Office");
    sim::ClearFailures();
    sim::browser::OnExec(nullptr);
    sim::proc::Kill();
    ResetProcessState();
    EXPECT_EQ(Wide("header"), u"REQ-H") << t.what;
    char margins[64] = "";
    EXPECT_EQ(KorvelGetMargins(2, margins), 1) << t.what;
    EXPECT_EQ(Stored("header"), header) << t.what;
    EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey)) << t.what;
  }
}

TEST_F(KorvelUnicode, TheUnicodeEntriesCarryTextsOutsideTheCodePageWhole) {
  WatchPrints();
  const std::u16string header = u"\u0391\u03BD\u03B1\u03C6\u03BF\u03C1\u03AC &p";
  const std::u16string footer = u"\u62A5\u544A \u2192 &P";
  const std::u16string address = u"file:///C:/\u62A5\u544A/\u0391.html";
  EXPECT_EQ(KorvelExecWBPrintW(address.c_str(), 0, u"", header.c_str(), footer.c_str(), u"", 1, 1, u""), 1);
  EXPECT_EQ(KorvelExecWBPreviewW(address.c_str(), u"", header.c_str(), footer.c_str(), u"", 1, u""), 1);
  const std::u16string list = u"http://a/\u03B1 http://b/\u4E2D";
  EXPECT_EQ(KorvelExecWBPrintListW(list.c_str(), 0, u"", header.c_str(), u"", u"", 1, 1, u""), 1);
  EXPECT_EQ(headers_seen, std::vector<std::u16string>(4, header));
  EXPECT_EQ(footers_seen[0], footer);
  EXPECT_EQ(sim::browser::NavigationsW(),
            (std::vector<std::u16string>{address, address, u"http://a/\u03B1", u"http://b/\u4E2D"}));
  EXPECT_EQ(Wide("header"), u"user header");
  EXPECT_EQ(Wide("footer"), u"user footer");
}

// An ANSI entry's texts are in the system's code page (here Windows-1252):
// they arrive as the characters the code page gives them.
TEST_F(KorvelUnicode, TheAnsiEntriesTextsAreTheCodePages) {
  WatchPrints();
  EXPECT_EQ(KorvelExecWBPrint("http://host/r\xe9sum\xe9.html", 0, "", "Caf\xe9 \x80 &p", "", "", 1, 1, ""), 1);
  EXPECT_EQ(headers_seen, std::vector<std::u16string>{u"Caf\u00E9 \u20AC &p"});
  EXPECT_EQ(sim::browser::NavigationsW(), std::vector<std::u16string>{u"http://host/r\u00E9sum\u00E9.html"});
}

// The queries' Unicode entries give what their ANSI twins give, in UTF-16.
TEST_F(KorvelUnicode, TheQueriesUnicodeEntriesGiveTheSameTexts) {
  SetPageSetupValue("margin_left", "0.750000");
  SetPageSetupValue("margin_right", "0.500000");
  SetPageSetupValue("margin_top", "1.000000");
  SetPageSetupValue("margin_bottom", "0.250000");
  char ansi[64] = "";
  WCHAR wide[64] = {0};
  ASSERT_EQ(KorvelGetMargins(2, ansi), 1);
  ASSERT_EQ(KorvelGetMarginsW(2, wide), 1);
  EXPECT_STREQ(ansi, "000075|000050|000100|000025");
  EXPECT_EQ(std::u16string(wide), u"000075|000050|000100|000025");
  ASSERT_EQ(KorvelGetPaperSizeW(2, wide), 1);
  EXPECT_EQ(std::u16string(wide), u"000850|001100");
  ASSERT_EQ(KorvelGetPaperNameW(wide), 1);
  EXPECT_EQ(std::u16string(wide), u"Letter");
}

}  // namespace
