// A request's temporary settings: the texts, the apply, the restore, and the
// promise that afterwards everything is as it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <tuple>

#include "korvel_fixture.h"
#include "print_library/settings/page_setup_store.h"
#include "platform/sim/control/all.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/request/apply.h"
#include "print_library/settings/settings_texts.h"

// How a request's settings show in a parameterised case's description.
static void PrintTo(const PageSettings& s, std::ostream* out) {
  *out << "printer \"" << s.printer << "\" margins \"" << s.margins << "\" paper \"" << s.paper_name
       << "\" orientation " << s.orientation;
}

namespace {

using namespace korvel_test;

// What the requests of a test start from: the browser's version and what was
// remembered, as the exports would pass them.
RequestContext g_context;

// Formers returns its texts by position in this order, so the expected lists in the tests read
// header, footer, left, right, top, bottom, orientation, paper, printer. A changed order or length
// breaks those lists, and the count of 9 is repeated in UnreachableKey.
const char* const kAllNames[9] = {"header",      "footer",     "margin_left",
                                  "margin_right", "margin_top", "margin_bottom",
                                  "orientation",  "paper_size", "printer"};

// Printers A (default, portrait Letter) and B (landscape A4), a page-setup key
// with header, footer and the four margins.
void StandardMachine() {
  AddPrinter("A", DMORIENT_PORTRAIT, DMPAPER_LETTER);
  AddPrinter("B", DMORIENT_LANDSCAPE, DMPAPER_A4);
  SetDefaultEntry("A,Sim Driver,LPT1:");
  SetPageSetupValue("header", "&w&bPage &p");
  SetPageSetupValue("footer", "&u&b&d");
  SetPageSetupValue("margin_left", "0.750000");
  SetPageSetupValue("margin_right", "0.750000");
  SetPageSetupValue("margin_top", "0.750000");
  SetPageSetupValue("margin_bottom", "0.750000");
  g_context.browser_version = 6.0;
}

// Header and footer are fixed at "H" and "F", which neither StandardMachine nor Arrange puts in
// the key. So wherever those two values exist, an apply of this request has something to change
// and record.
PageSettings Request(const std::string& margins = "", const std::string& printer = "",
                     int32_t orientation = 1, const std::string& paper = "") {
  PageSettings s;
  s.margins = margins;
  s.header = "H";
  s.footer = "F";
  s.paper_name = paper;
  s.orientation = orientation;
  s.printer = printer;
  return s;
}

// Everything a request may change, to compare before and after.
struct Snapshot {
  std::map<std::string, std::string> values;  // raw bytes; "<missing>" when absent
  // The map covers just the nine known names. This list also shows a value of another name that a
  // request created and left behind.
  std::vector<std::string> value_names;
  // Kept apart from the values, because a key without values and a missing key would otherwise
  // compare equal.
  bool key_exists;
  std::string device;
  // Tells a missing entry from one that is present but reads the same through DefaultEntry.
  bool has_device;
  // Orientation first, paper second, as Describe prints them.
  std::map<std::string, std::pair<short, short>> printers;

  static Snapshot Take() {
    Snapshot s;
    s.key_exists = sim::reg::KeyExists(HKEY_CURRENT_USER, kPageSetupKey);
    // A missing value gets a marker text, while an empty one holds its terminating zero byte. The
    // comparison can therefore tell a deleted value from a cleared one.
    for (const char* n : kAllNames)
      s.values[n] = sim::reg::HasValue(HKEY_CURRENT_USER, kPageSetupKey, n)
                        ? sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, n)
                        : "<missing>";
    if (s.key_exists) s.value_names = sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey);
    s.has_device = sim::profile::Has("windows", "device");
    s.device = DefaultEntry();
    // Only A and B are watched, and one that is not installed gets no entry, so a printer that
    // vanished makes the maps differ.
    for (const char* p : {"A", "B"})
      if (sim::spool::HasPrinter(p)) s.printers[p] = {Orientation(p), Paper(p)};
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return values == o.values && value_names == o.value_names && key_exists == o.key_exists &&
           device == o.device && has_device == o.has_device && printers == o.printers;
  }
  // The key's existence and the list of value names are compared but not printed. When two unequal
  // snapshots read the same here, the difference lies in one of those two.
  std::string Describe() const {
    std::string d = "device=" + device + (has_device ? "" : "(none)");
    for (auto& v : values) d += " " + v.first + "=" + v.second;
    for (auto& p : printers)
      d += " " + p.first + ":" + std::to_string(p.second.first) + "/" + std::to_string(p.second.second);
    return d;
  }
};

// The former text of a page-setup value as the request's record keeps it;
// "<unchanged>" when the request did not change it.
std::string Former(const AppliedRequest& r, const std::string& name) {
  const SettingRecord* record = r.Find(SettingKind::PageSetupValue, name);
  return record ? TextOfStored(record->before) : "<unchanged>";
}
std::vector<std::string> Formers(const AppliedRequest& r) {
  std::vector<std::string> all;
  for (const char* n : kAllNames) all.push_back(Former(r, n));
  return all;
}
// A printer's former orientation and paper as the record keeps them: the
// user's own (where the user had none, the printer's that the user saw), or
// on a system without per-user defaults the printer's own.
std::optional<DevModeFields> FormerDefaults(const AppliedRequest& r, const std::string& printer) {
  DevModeFields v;
  bool own = false;
  if (const SettingRecord* record = r.Find(SettingKind::UserDefaults, printer))
    return UserDefaultsFromValue(record->before, &v, &own) ? std::optional<DevModeFields>(v) : std::nullopt;
  const SettingRecord* record = r.Find(SettingKind::PrinterDefaults, printer);
  if (!record || !DefaultsFromValue(record->before, &v)) return std::nullopt;
  return v;
}

class KorvelSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    g_context = RequestContext();
  }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

// The text runs left|right|top|bottom. The first three bars cut off the first three parts and
// whatever follows the last cut is the bottom, so "100" is all bottom, "1|2" gives left 1 and
// bottom 2, and a fifth part stays in the bottom as "40|50".
TEST_F(KorvelSettings, MarginSplit) {
  struct Case {
    const char* margins;
    const char *left, *right, *top, *bottom;
  } cases[] = {
      {"75|75|75|75", "75", "75", "75", "75"},
      {"100", "", "", "", "100"},
      {"10|20|30|40|50", "10", "20", "30", "40|50"},
      {"", "", "", "", ""},
      {"|||", "", "", "", ""},
      {"1|2", "1", "", "", "2"},
      {"1|2|3", "1", "2", "", "3"},
      {"|5||", "", "5", "", ""},
      {"a|b|c|d", "a", "b", "c", "d"},
  };
  for (const Case& c : cases) {
    // All cases share the same expectations below, so the trace is what tells which text failed.
    SCOPED_TRACE(c.margins);
    MarginParts p = SplitMargins(c.margins);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.right, c.right);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.bottom, c.bottom);
  }
}

// Request numbers are divided by 100 and remembered ones by 1000: 75 gives "0.750000", and so does
// a remembered 750. A part that is empty takes the remembered side, but only if at least one
// remembered side is not zero. Text without a number counts as 0, and "40|50" is read up to the
// bar, giving "0.400000".
TEST_F(KorvelSettings, MarginTexts) {
  const MarginRect none = {0, 0, 0, 0};
  // The rectangle's order differs from that of the expected texts, which run left, right, top,
  // bottom. The 1000 here is the top and so appears as "1.000000" in the third text.
  const MarginRect remembered = {500, 1000, 750, 250};  // left, top, right, bottom
  // One side that is not zero makes the whole rectangle count as remembered, so the three zero
  // sides come out as "0.000000" and not as empty texts.
  const MarginRect only_top = {0, 400, 0, 0};
  struct Case {
    const char* margins;
    MarginRect remembered;
    const char *left, *right, *top, *bottom;
  } cases[] = {
      {"75|75|75|75", none, "0.750000", "0.750000", "0.750000", "0.750000"},
      {"", none, "", "", "", ""},
      {"", remembered, "0.500000", "0.750000", "1.000000", "0.250000"},
      {"100", none, "", "", "", "1.000000"},
      {"100", remembered, "0.500000", "0.750000", "1.000000", "1.000000"},
      {"10|20|30|40|50", none, "0.100000", "0.200000", "0.300000", "0.400000"},
      {"x|-25|7|", none, "0.000000", "-0.250000", "0.070000", ""},
      {"", only_top, "0.000000", "0.000000", "0.400000", "0.000000"},
      {"123|4567||", none, "1.230000", "45.670000", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margins);
    MarginParts t = MarginTexts(c.margins, c.remembered);
    EXPECT_EQ(t.left, c.left);
    EXPECT_EQ(t.right, c.right);
    EXPECT_EQ(t.top, c.top);
    EXPECT_EQ(t.bottom, c.bottom);
  }
}

TEST_F(KorvelSettings, OrientationAndPaperTexts) {
  // Only exactly 2 means landscape and everything else falls back to portrait. 258 is 256 + 2, so
  // it would pass for landscape if the number were cut to one byte.
  for (int32_t o : {0, 1, 3, -2, 258}) EXPECT_EQ(OrientationText(o), "1") << o;
  EXPECT_EQ(OrientationText(2), "2");
  // Names match whole and without regard to case. The remembered code is used only for an empty
  // name, and 0 there means none: "" with 5 gives "5", while the unknown "Tabloidx" with 5 gives
  // "" and does not fall back.
  struct Case {
    const char* name;
    int32_t remembered;
    const char* text;
  } cases[] = {
      {"A4", 0, "9"},     {"a4", 5, "9"},  {"", 5, "5"},     {"", 0, ""},
      {"Tabloidx", 5, ""}, {"Unknown", 0, ""}, {"Execute", 0, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaperText(c.name, c.remembered), c.text);
  }
}

TEST_F(KorvelSettings, ApplyWritesExistingValuesAndSavesWhatTheyHeld) {
  StandardMachine();
  SetPageSetupValue("orientation", "1");
  SetPageSetupValue("paper_size", "1");
  SetPageSetupValue("printer", "A");
  const AppliedRequest b = ApplyPageSettings(Request("75|75|75|75", "B", 2, "A3"), g_context);
  EXPECT_EQ(PageSetupText("header"), "H");
  EXPECT_EQ(PageSetupText("footer"), "F");
  for (const char* m : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    EXPECT_EQ(PageSetupText(m), "0.750000") << m;
  EXPECT_EQ(PageSetupText("orientation"), "2");
  EXPECT_EQ(PageSetupText("paper_size"), "8");
  EXPECT_EQ(PageSetupText("printer"), "B");
  // The margins already held the request's: neither written nor recorded.
  EXPECT_EQ(Formers(b), (std::vector<std::string>{"&w&bPage &p", "&u&b&d", "<unchanged>",
                                                  "<unchanged>", "<unchanged>", "<unchanged>", "1",
                                                  "1", "A"}));
  EXPECT_EQ(b.printer, "B");
  ASSERT_NE(b.Find(SettingKind::DefaultPrinter), nullptr);
  EXPECT_EQ(b.Find(SettingKind::DefaultPrinter)->before, DeviceEntryValue(ValueForm::Utf16, "A,Sim Driver,LPT1:"));
  EXPECT_EQ(FormerDefaults(b, "B"), OrientationAndPaperFields(DMORIENT_LANDSCAPE, DMPAPER_A4));
  EXPECT_FALSE(b.five_five_route);
  EXPECT_EQ(DefaultEntry(), "B,Sim Driver,LPT1:");
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("B"), DMPAPER_A3);
  EXPECT_EQ(Orientation("A"), DMORIENT_PORTRAIT);  // the former default is left alone
}

TEST_F(KorvelSettings, MissingValuesAreNeverCreated) {
  StandardMachine();
  sim::reg::DeleteKey(HKEY_CURRENT_USER, kPageSetupKey);
  SetPageSetupValue("header", "old");
  SetPageSetupValue("margin_left", "0.1");
  const AppliedRequest b = ApplyPageSettings(Request("75|75|75|75", "B", 2, "A4"), g_context);
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey),
            (std::vector<std::string>{"header", "margin_left"}));
  EXPECT_EQ(PageSetupText("margin_left"), "0.750000");
  // No "footer": nothing to record. B already held landscape A4: no change either.
  EXPECT_EQ(Formers(b), (std::vector<std::string>{"old", "<unchanged>", "0.1", "<unchanged>",
                                                  "<unchanged>", "<unchanged>", "<unchanged>",
                                                  "<unchanged>", "<unchanged>"}));
  EXPECT_FALSE(FormerDefaults(b, "B").has_value());
  EXPECT_TRUE(RestorePageSettings(b));
}

TEST_F(KorvelSettings, EmptyHeaderClearsAndEmptyMarginLeavesAlone) {
  StandardMachine();
  PageSettings r = Request("|20||");
  r.header = "";
  r.footer = "";
  ApplyPageSettings(r, g_context);
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, "header"), std::string("\0", 1));
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, "footer"), std::string("\0", 1));
  EXPECT_EQ(PageSetupText("margin_left"), "0.750000");
  EXPECT_EQ(PageSetupText("margin_right"), "0.200000");
}

// The active printer is the one the request ends up using, the previous one is the default before
// it. When they are equal, no switch may be recorded.
struct PrinterChoiceCase {
  const char* what;
  std::string requested, remembered;
  bool b_unopenable;
  std::string active, previous, device_during;
};
// GoogleTest prints a parameter through this operator, so a failure shows the case's own words.
std::ostream& operator<<(std::ostream& out, const PrinterChoiceCase& c) { return out << c.what; }

const PrinterChoiceCase kPrinterChoices[] = {
      {"named", "B", "", false, "B", "A", "B,Sim Driver,LPT1:"},
      {"remembered", "", "B", false, "B", "A", "B,Sim Driver,LPT1:"},
      {"named wins over remembered", "A", "B", false, "A", "A", "A,Sim Driver,LPT1:"},
      {"missing printer", "Nowhere", "", false, "A", "A", "A,Sim Driver,LPT1:"},
      {"unopenable printer", "B", "", true, "A", "A", "A,Sim Driver,LPT1:"},
      {"none named", "", "", false, "A", "A", "A,Sim Driver,LPT1:"},
};

class PrinterChoice : public KorvelSettings,
                      public ::testing::WithParamInterface<PrinterChoiceCase> {};

TEST_P(PrinterChoice, TheRequestsPrinterBecomesTheDefaultWithItsSettings) {
  const PrinterChoiceCase& c = GetParam();
  StandardMachine();
  if (c.b_unopenable) {
    sim::spool::PrinterSpec wanted;
    wanted.name = "B";
    wanted.can_open = false;
    sim::spool::AddPrinter(wanted);
  }
  g_context.remembered_printer = c.remembered;
  const AppliedRequest b = ApplyPageSettings(Request("", c.requested, 2, "A5"), g_context);
  EXPECT_EQ(b.printer, c.active);
  // A printer that already is the default is not switched to.
  EXPECT_EQ(b.Find(SettingKind::DefaultPrinter) != nullptr, c.active != c.previous);
  EXPECT_EQ(DefaultEntry(), c.device_during);
  EXPECT_EQ(Orientation(c.active), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper(c.active), DMPAPER_A5);
}

INSTANTIATE_TEST_SUITE_P(KorvelSettings, PrinterChoice, ::testing::ValuesIn(kPrinterChoices),
                         CaseName<PrinterChoiceCase>);

TEST_F(KorvelSettings, NoDefaultPrinter) {
  StandardMachine();
  sim::profile::Remove("windows", "device");
  const AppliedRequest b = ApplyPageSettings(Request("", "", 2, "A4"), g_context);
  EXPECT_EQ(b.printer, ",,,");
  EXPECT_EQ(Orientation("A"), DMORIENT_PORTRAIT);
  EXPECT_EQ(b.Find(SettingKind::DefaultPrinter), nullptr);
  const size_t broadcasts = sim::broadcast::Log().size();
  EXPECT_TRUE(RestorePageSettings(b));
  EXPECT_EQ(sim::broadcast::Log().size(), broadcasts);  // nothing was switched, nothing announced
  EXPECT_FALSE(sim::profile::Has("windows", "device"));
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"), 0);
}

TEST_F(KorvelSettings, FiveFiveRouteTouchesOnlyTheValues) {
  StandardMachine();
  g_context.browser_version = 5.5;
  SetPageSetupValue("printer", "B");
  sim::ClearCalls();
  const AppliedRequest b = ApplyPageSettings(Request("", "", 2, "A3"), g_context);
  EXPECT_EQ(b.printer, "B");  // from the page-setup value
  EXPECT_TRUE(b.five_five_route);
  EXPECT_EQ(b.Find(SettingKind::DefaultPrinter), nullptr);
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
  EXPECT_EQ(CallsOfEitherForm("SetPrinter") + CallsOfEitherForm("WriteProfileString") +
                CallsOfEitherForm("GetProfileString"),
            0);
  EXPECT_FALSE(FormerDefaults(b, "B").has_value());
  RestorePageSettings(b);
  EXPECT_EQ(CallsOfEitherForm("SetPrinter") + CallsOfEitherForm("WriteProfileString"), 0);
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
}

TEST_F(KorvelSettings, FiveFiveWithoutPrinterValue) {
  StandardMachine();
  g_context.browser_version = 5.5;
  EXPECT_EQ(ApplyPageSettings(Request(), g_context).printer, "");
  // Named and existing: taken as it is.
  EXPECT_EQ(ApplyPageSettings(Request("", "B"), g_context).printer, "B");
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
}

TEST_F(KorvelSettings, NearlyFiveFiveTakesTheOtherRoute) {
  StandardMachine();
  g_context.browser_version = 5.50001;
  ApplyPageSettings(Request("", "B"), g_context);
  EXPECT_EQ(DefaultEntry(), "B,Sim Driver,LPT1:");
}

struct BlockedKey {
  const char* what;
  // Runs after StandardMachine, so the values exist but cannot be reached any more.
  std::function<void()> block;
};
std::ostream& operator<<(std::ostream& out, const BlockedKey& c) { return out << c.what; }

class UnreachableKey : public KorvelSettings, public ::testing::WithParamInterface<BlockedKey> {};

TEST_P(UnreachableKey, ChangesOnlyThePrinters) {
  StandardMachine();
  GetParam().block();
  const AppliedRequest b = ApplyPageSettings(Request("75|75|75|75", "B", 1, "A3"), g_context);
  EXPECT_EQ(Formers(b), std::vector<std::string>(9, "<unchanged>"));
  EXPECT_EQ(FormerDefaults(b, "B"), OrientationAndPaperFields(DMORIENT_LANDSCAPE, DMPAPER_A4));
  EXPECT_EQ(Paper("B"), DMPAPER_A3);
  EXPECT_TRUE(RestorePageSettings(b));
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("B"), DMPAPER_A4);
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
}

INSTANTIATE_TEST_SUITE_P(
    KorvelSettings, UnreachableKey,
    ::testing::Values(
        BlockedKey{"Software denied",
                   [] { sim::reg::DenyAccess(HKEY_CURRENT_USER, "Software", KEY_SET_VALUE); }},
        BlockedKey{"deeper level refused",
                   [] {
                     // The level is deleted first because a refusal to create matters only for a
                     // key that is not there yet.
                     sim::reg::DeleteKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer");
                     sim::reg::DenyCreate(HKEY_CURRENT_USER, "Software\\Microsoft");
                   }}),
    CaseName<BlockedKey>);

TEST_F(KorvelSettings, RestoreSkipsTheDeviceModeWhenItWasNeverRead) {
  StandardMachine();
  // B's driver gives no device mode, and its level-2 record carries none:
  // B's values cannot be read, while the default switch still can be made.
  sim::spool::PrinterSpec b_spec = Printer("B", DMPAPER_A4, DMORIENT_LANDSCAPE);
  b_spec.info_has_devmode = false;
  b_spec.devmode_size_zero = true;
  sim::spool::AddPrinter(b_spec);
  const AppliedRequest b = ApplyPageSettings(Request("", "B", 2, "A3"), g_context);
  ASSERT_FALSE(FormerDefaults(b, "B").has_value());
  EXPECT_EQ(DefaultEntry(), "B,Sim Driver,LPT1:");
  sim::ClearCalls();
  RestorePageSettings(b);
  EXPECT_EQ(CallsOfEitherForm("DocumentProperties"), 0);
  EXPECT_EQ(CallsOfEitherForm("SetPrinter"), 0);
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("B"), DMPAPER_A4);
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
}

TEST_F(KorvelSettings, PrinterGetsItsOwnValuesBackEvenWithPageSetupTextsOfTheSameNames) {
  StandardMachine();
  SetPageSetupValue("orientation", "1");  // the browser's, not B's (landscape)
  SetPageSetupValue("paper_size", "5");
  const AppliedRequest b = ApplyPageSettings(Request("", "B", 1, "A3"), g_context);
  EXPECT_EQ(Former(b, "orientation"), "<unchanged>");  // it held "1" already
  EXPECT_EQ(Former(b, "paper_size"), "5");
  EXPECT_EQ(FormerDefaults(b, "B"), OrientationAndPaperFields(DMORIENT_LANDSCAPE, DMPAPER_A4));
  RestorePageSettings(b);
  EXPECT_EQ(PageSetupText("orientation"), "1");
  EXPECT_EQ(PageSetupText("paper_size"), "5");
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("B"), DMPAPER_A4);
}

TEST_F(KorvelSettings, RestoreOnTheOtherRoute) {
  StandardMachine();
  const AppliedRequest b = ApplyPageSettings(Request("50|50|50|50", "B", 1, "A3"), g_context);
  const size_t broadcasts = sim::broadcast::Log().size();
  EXPECT_TRUE(RestorePageSettings(b));
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("B"), DMPAPER_A4);
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
  EXPECT_EQ(PageSetupText("margin_left"), "0.750000");
  // The printer of the request stays named for the job watch.
  EXPECT_EQ(b.printer, "B");
  ASSERT_EQ(sim::broadcast::Log().size(), broadcasts + 2);
  EXPECT_EQ(sim::broadcast::Log()[broadcasts].msg, static_cast<UINT>(WM_WININICHANGE));
  EXPECT_EQ(sim::broadcast::Log()[broadcasts + 1].msg, static_cast<UINT>(WM_DEVMODECHANGE));
  EXPECT_EQ(sim::broadcast::Log()[broadcasts + 1].text, "B");
}

TEST_F(KorvelSettings, RestoreWithoutNamedPrinterLeavesTheUnchangedDefaultAlone) {
  StandardMachine();
  SetDefaultEntry("A,old driver,old port");
  const AppliedRequest b = ApplyPageSettings(Request("", "", 2, "Legal"), g_context);
  EXPECT_EQ(DefaultEntry(), "A,old driver,old port");
  EXPECT_EQ(Orientation("A"), DMORIENT_LANDSCAPE);
  const size_t broadcasts = sim::broadcast::Log().size();
  RestorePageSettings(b);
  EXPECT_EQ(DefaultEntry(), "A,old driver,old port");
  // Nothing the request did not change is written or announced: only A's defaults.
  EXPECT_EQ(CallsOfEitherForm("WriteProfileString"), 0);
  ASSERT_EQ(sim::broadcast::Log().size(), broadcasts + 1);
  EXPECT_EQ(sim::broadcast::Log()[broadcasts].msg, static_cast<UINT>(WM_DEVMODECHANGE));
  EXPECT_EQ(Orientation("A"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("A"), DMPAPER_LETTER);
}

TEST_F(KorvelSettings, UnreadableValueIsNeitherReplacedNorOverwrittenLater) {
  StandardMachine();
  sim::FailCall("RegQueryValueExW", 2);  // the header's text
  const AppliedRequest b = ApplyPageSettings(Request(), g_context);
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
  EXPECT_EQ(PageSetupText("footer"), "F");
  RestorePageSettings(b);
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
  EXPECT_EQ(PageSetupText("footer"), "&u&b&d");
}

TEST_F(KorvelSettings, KeyUnreachableAtApplyIsNotWrittenAtRestore) {
  StandardMachine();
  sim::FailCall("RegOpenKeyExA");
  RestorePageSettings(ApplyPageSettings(Request("1|2|3|4"), g_context));
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
  EXPECT_EQ(PageSetupText("margin_left"), "0.750000");
  EXPECT_EQ(sim::CountCalls("RegSetValueExA"), 0);
}

// A value deleted while the request ran (by the user, or another program) stays
// deleted: the restore puts back only values that are still there.
TEST_F(KorvelSettings, ValueDeletedDuringTheRequestIsNotCreatedAgain) {
  StandardMachine();
  SetPageSetupValue("orientation", "1");
  const AppliedRequest b = ApplyPageSettings(Request("50|50|50|50", "B", 2), g_context);
  for (const char* name : {"footer", "margin_top", "orientation"})
    sim::reg::DeleteValue(HKEY_CURRENT_USER, kPageSetupKey, name);
  RestorePageSettings(b);
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey),
            (std::vector<std::string>{"header", "margin_bottom", "margin_left", "margin_right"}));
  EXPECT_EQ(PageSetupText("header"), "&w&bPage &p");
  for (const char* m : {"margin_left", "margin_right", "margin_bottom"})
    EXPECT_EQ(PageSetupText(m), "0.750000") << m;
  // The printer's own orientation comes back all the same.
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(DefaultEntry(), "A,Sim Driver,LPT1:");
}

struct StartState {
  const char* what;
  // Covers header, footer and the four margins only; the other three values hang on
  // orientation_value, so either group can be present without the other.
  bool values_present;
  bool b_default;
  // Plain DEVMODE numbers: orientation 1 is portrait and 2 landscape; paper 1 is Letter, 5 Legal,
  // 8 A3, 9 A4 and 11 A5.
  short a_orientation, a_paper, b_orientation, b_paper;
  bool orientation_value;  // the key holds "orientation", "paper_size" and "printer" too
};

void Arrange(const StartState& s) {
  AddPrinter("A", s.a_orientation, s.a_paper);
  AddPrinter("B", s.b_orientation, s.b_paper);
  sim::profile::Set("devices", "A", "Sim Driver,LPT1:");
  sim::profile::Set("devices", "B", "Sim Driver,LPT1:");
  SetDefaultEntry(s.b_default ? "B,Sim Driver,LPT1:" : "A,Sim Driver,LPT1:");
  // The key is made even when no value follows, so the "no values" start is an empty key and not a
  // missing one. A snapshot tells the two apart.
  sim::reg::CreateKey(HKEY_CURRENT_USER, kPageSetupKey);
  if (s.values_present) {
    SetPageSetupValue("header", "hdr");
    SetPageSetupValue("footer", "");
    // "0.5", "1" and "x" are not in the six-decimal form the apply writes. A restore that went
    // through numbers would turn "0.5" into "0.500000" and fail the comparison of raw bytes.
    SetPageSetupValue("margin_left", "0.5");
    SetPageSetupValue("margin_right", "0.250000");
    SetPageSetupValue("margin_top", "1");
    SetPageSetupValue("margin_bottom", "x");
  }
  if (s.orientation_value) {
    SetPageSetupValue("orientation", "2");
    SetPageSetupValue("paper_size", "1");
    SetPageSetupValue("printer", "A");
  }
}

// The first state is also the start of the in-place test and of both failure runs. They rely on A
// being the default, B being landscape A4 and the margins being present, so new states belong
// after it.
const StartState kStarts[] = {
    {"values, A default, portrait letter", true, false, 1, 1, 2, 9, false},
    {"no values, B default", false, true, 2, 9, 1, 1, false},
    {"values, B default, all landscape", true, true, 2, 5, 2, 11, false},
    {"every value, A default", true, false, 1, 8, 1, 9, true},
    {"only the printer values, B default", false, true, 1, 9, 2, 9, true},
};

// Besides plain requests these hold a margin text of five parts, a printer that does not exist, an
// orientation that is neither 1 nor 2, an unknown paper name, and a printer and paper in lower
// case.
const PageSettings kRequests[] = {
    Request("75|75|75|75", "B", 2, "A4"), Request("", "A", 1, "Legal"),
    Request("10|20|30|40|50", "", 2, ""), Request("100", "Nowhere", 3, "Bogus"),
    Request("", "b", 2, "a3"),
};

std::ostream& operator<<(std::ostream& out, const StartState& s) { return out << s.what; }

// The browser's version, the machine, the request, and whether an earlier
// page-setup dialog left settings for requests that name nothing.
class ApplyThenRestore
    : public KorvelSettings,
      public ::testing::WithParamInterface<std::tuple<double, StartState, PageSettings, bool>> {};

TEST_P(ApplyThenRestore, GivesBackEverything) {
  const auto& [version, start, request, remembered] = GetParam();
  Arrange(start);
  g_context.browser_version = version;
  if (remembered) {
    g_context.remembered_margins = {500, 1000, 750, 250};
    g_context.remembered_printer = "B";
    g_context.remembered_paper_code = DMPAPER_A5;
  }
  const Snapshot before = Snapshot::Take();
  EXPECT_TRUE(RestorePageSettings(ApplyPageSettings(request, g_context)));
  const Snapshot after = Snapshot::Take();
  SCOPED_TRACE(std::string(start.what) + " / printer " + request.printer + " margins " +
               request.margins + " version " + std::to_string(version));
  EXPECT_TRUE(after == before) << "before: " << before.Describe() << "\nafter:  " << after.Describe()
                               << (remembered ? "\n(with remembered settings)" : "");
}

// Two versions, five starting states, five requests and two choices for the remembered settings
// make 100 runs. Each new state or request adds 20.
INSTANTIATE_TEST_SUITE_P(KorvelSettings, ApplyThenRestore,
                         ::testing::Combine(::testing::Values(6.0, 5.5), ::testing::ValuesIn(kStarts),
                                            ::testing::ValuesIn(kRequests), ::testing::Bool()));

TEST_F(KorvelSettings, RequestIsInPlaceBetweenApplyAndRestore) {
  Arrange(kStarts[0]);
  g_context.browser_version = 6.0;
  const AppliedRequest b = ApplyPageSettings(Request("50|50|50|50", "B", 1, "A3"), g_context);
  EXPECT_EQ(DefaultEntry(), "B,Sim Driver,LPT1:");
  EXPECT_EQ(Orientation("B"), DMORIENT_PORTRAIT);
  EXPECT_EQ(Paper("B"), DMPAPER_A3);
  EXPECT_EQ(PageSetupText("margin_top"), "0.500000");
  EXPECT_EQ(PageSetupText("footer"), "F");
  RestorePageSettings(b);
}

// The starting state of the failure runs, and the request they make.
void FailureMachine() {
  Arrange(kStarts[0]);
  g_context.browser_version = 6.0;
}
const PageSettings kFailureRequest = Request("50|50|50|50", "B", 1, "A3");

TEST_F(KorvelSettings, FailureAtEachCallOfApplyIsUndoneByRestore) {
  Snapshot before;
  ForEachInjectedFailure(
      [&] {
        ResetProcessState();
        FailureMachine();
        before = Snapshot::Take();
      },
      [] {
        const AppliedRequest b = ApplyPageSettings(kFailureRequest, g_context);
        sim::ClearFailures();
        EXPECT_EQ(sim::Leaks(), "");
        EXPECT_TRUE(RestorePageSettings(b));
      },
      [&](const InjectedCall&) {
        const Snapshot after = Snapshot::Take();
        EXPECT_TRUE(after == before) << "before: " << before.Describe() << "\nafter:  " << after.Describe();
        EXPECT_EQ(sim::Leaks(), "");
      });
}

TEST_F(KorvelSettings, FailureAtEachCallOfRestoreLeavesOnlyItsOwnTargetChanged) {
  Snapshot before;
  AppliedRequest backup;
  bool all_back = false;
  // Where the restore's three steps begin: the values, then the default
  // printer's entry (read first), then the printer's defaults (opening it).
  size_t switch_at = 0, device_at = 0;
  fault_test::InjectionOptions options;
  options.normal_run = [&](const std::vector<sim::Call>& calls) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (!switch_at && IsCallOf(calls[i].name, "GetProfileString")) switch_at = i;
      if (!device_at && IsCallOf(calls[i].name, "OpenPrinter")) device_at = i;
    }
    ASSERT_GT(switch_at, 0u);
    ASSERT_GT(device_at, switch_at);
  };
  ForEachInjectedFailure(
      [&] {
        ResetProcessState();
        FailureMachine();
        before = Snapshot::Take();
        backup = ApplyPageSettings(kFailureRequest, g_context);
      },
      [&] { all_back = RestorePageSettings(backup); },
      [&](const InjectedCall& call) {
        const Snapshot after = Snapshot::Take();
        EXPECT_EQ(sim::Leaks(), "");
        // The steps after (and before) the failing one still put their targets back.
        if (call.index < switch_at) {
          EXPECT_EQ(after.device, before.device);
          EXPECT_EQ(after.printers, before.printers);
        } else if (call.index < device_at) {
          EXPECT_EQ(after.values, before.values);
          EXPECT_EQ(after.printers, before.printers);
        } else {
          EXPECT_EQ(after.values, before.values);
          EXPECT_EQ(after.device, before.device);
        }
        if (IsCallOf(call.name, "SendMessageTimeout")) {
          EXPECT_TRUE(after == before);
        }
        // The restore says all is back exactly when it has put everything back.
        EXPECT_EQ(all_back, after == before) << "after: " << after.Describe();
      },
      options);
}

}  // namespace

// A former default that the restore cannot switch to by name (its entry names
// no installed printer, or the name is longer than the 250-byte read) gets its
// entry back word for word; a missing entry is removed again.
struct FormerEntry {
  const char* what;
  // When false, the entry is removed before the request, and the text below is not used.
  bool present;
  std::string entry;
  bool add_long_printer;
};
std::ostream& operator<<(std::ostream& out, const FormerEntry& c) { return out << c.what; }

class FormerDefaultEntry : public KorvelSettings, public ::testing::WithParamInterface<FormerEntry> {};

TEST_P(FormerDefaultEntry, NamingNoPrinterComesBackAsItWas) {
  const FormerEntry& c = GetParam();
  StandardMachine();
  if (c.add_long_printer) AddPrinter(std::string(300, 'L'));
  if (c.present) {
    SetDefaultEntry(c.entry);
  } else {
    sim::profile::Remove("windows", "device");
  }
  const AppliedRequest b = ApplyPageSettings(Request("", "B", 1, "Letter"), g_context);
  EXPECT_EQ(DefaultEntry(), "B,Sim Driver,LPT1:");
  EXPECT_EQ(Orientation("B"), DMORIENT_PORTRAIT);
  EXPECT_TRUE(RestorePageSettings(b));
  EXPECT_EQ(sim::profile::Has("windows", "device"), c.present);
  if (c.present) {
    EXPECT_EQ(DefaultEntry(), c.entry);
  }
  EXPECT_EQ(Orientation("B"), DMORIENT_LANDSCAPE);  // B's own former value
}

INSTANTIATE_TEST_SUITE_P(
    KorvelSettings, FormerDefaultEntry,
    ::testing::Values(FormerEntry{"missing entry", false, "", false},
                      FormerEntry{"commas only", true, ",,,", false},
                      FormerEntry{"removed printer", true, "Gone,winspool,Ne00:", false},
                      FormerEntry{"bare name", true, "Gone", false},
                      FormerEntry{"leading comma", true, ",Gone,x", false},
                      FormerEntry{"name past the read", true, std::string(300, 'L') + ",Sim Driver,LPT1:",
                                  true}),
    CaseName<FormerEntry>);

// When the former entry could not be read whole, only the former default's
// name is known: that printer is made the default again, with the entry the
// spooler gives; one no longer installed leaves nothing to go back to.
struct UnreadEntry {
  const char* what;
  std::string former_entry;
  // For an installed printer this differs from the former entry: "A,old driver,Ne00:" comes back
  // as "A,Sim Driver,LPT1:", since only the name A was known. For a printer that is gone, B stays
  // the default.
  std::string after;
};
std::ostream& operator<<(std::ostream& out, const UnreadEntry& c) { return out << c.what; }

class FormerEntryUnreadable : public KorvelSettings, public ::testing::WithParamInterface<UnreadEntry> {};

TEST_P(FormerEntryUnreadable, IsNeverGuessed) {
  const UnreadEntry& c = GetParam();
  StandardMachine();
  sim::profile::Set("devices", "A", "Sim Driver,LPT1:");
  SetDefaultEntry(c.former_entry);
  // The read of the entry word for word (the second read of it) fails.
  sim::FailCall("GetProfileStringW", 2);
  const AppliedRequest b = ApplyPageSettings(Request("", "B", 2, "A4"), g_context);
  ASSERT_NE(b.Find(SettingKind::DefaultPrinter), nullptr);
  EXPECT_EQ(b.Find(SettingKind::DefaultPrinter)->before.type, static_cast<DWORD>(REG_NONE));
  EXPECT_TRUE(RestorePageSettings(b));
  EXPECT_EQ(DefaultEntry(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    KorvelSettings, FormerEntryUnreadable,
    ::testing::Values(UnreadEntry{"installed", "A,old driver,Ne00:", "A,Sim Driver,LPT1:"},
                      UnreadEntry{"no longer installed", "Gone,winspool,Ne00:", "B,Sim Driver,LPT1:"}),
    CaseName<UnreadEntry>);

// ---- the user's own printer defaults ----

// On the NT family a request sets the user's own defaults (level 9), which
// every user who may print on the printer may set, whatever their rights, and
// which no other user sees; the printer's own (level 2 and 8) stay its
// administrator's. Each case runs in both roles.
class UsersOwnDefaults : public ::testing::TestWithParam<sim::Rights> {
 protected:
  void SetUp() override {
    sim::SetRights(GetParam());
    ResetProcessState();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");
    InstallPrinter(Printer("Office", DMPAPER_A4, DMORIENT_LANDSCAPE), "winspool,Ne01:");
    SetDefaultEntry("Laser,Sim Driver,LPT1:");
    SetPageSetupValue("header", "user header");
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
  }
  static int PrintOnOffice(const char* paper, int orientation) {
    return KorvelExecWBPrint("http://page/", 0, "", "request header", "", paper, orientation, 1, "Office");
  }
  // What another user of the machine sees of Office.
  static DEVMODEA SeenByAnotherUser(bool* has_own) {
    const std::string me = sim::users::CurrentName();
    sim::users::RunAs("bob");
    *has_own = sim::spool::UserDevMode("Office");
    const DEVMODEA seen = sim::spool::DefaultDevMode("Office");
    sim::users::RunAs(me);
    return seen;
  }
};

// The user has no device mode of their own: the page prints with the
// request's paper and orientation, set in one made for the user alone; the
// put-back leaves the user none again, so that the printer's own applies.
TEST_P(UsersOwnDefaults, ARequestSetsOnlyTheUsersOwnAndPutsBackWhatTheUserSaw) {
  DEVMODEA global_during{}, own_during{}, bob_during{};
  bool own = false, bob_own = true;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    global_during = sim::spool::GlobalDevMode("Office");
    own = sim::spool::UserDevMode("Office", &own_during);
    bob_during = SeenByAnotherUser(&bob_own);
  });
  EXPECT_EQ(PrintOnOffice("A5", 1), 1);
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].printer, "Office");
  EXPECT_EQ(sim::browser::Execs()[0].orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(sim::browser::Execs()[0].paper_size, DMPAPER_A5);
  ASSERT_TRUE(own);
  EXPECT_EQ(own_during.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(own_during.dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(global_during.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(global_during.dmPaperSize, DMPAPER_A4);
  EXPECT_FALSE(bob_own);
  EXPECT_EQ(bob_during.dmPaperSize, DMPAPER_A4);
  // Level 9 alone was set: once the request's values, once the user's
  // own removed again.
  EXPECT_EQ(sim::CallDetails("SetPrinterW"),
            (std::vector<std::string>{"level=9 command=0", "level=9 command=0"}));
  EXPECT_EQ(sim::CountCalls("SetPrinterA"), 0);

  EXPECT_FALSE(sim::spool::UserDevMode("Office"));
  EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Paper("Office"), DMPAPER_A4);
  // The printer's own follows its administrator's changes for the user again.
  sim::SetRights(sim::Rights::Administrator);
  sim::spool::EditGlobalDevMode("Office", [](DEVMODEA& d) { d.dmPaperSize = DMPAPER_LEGAL; });
  EXPECT_EQ(Paper("Office"), DMPAPER_LEGAL);
}

// The user's own device mode is changed and put back member by member; every
// other member of it stays the user's.
TEST_P(UsersOwnDefaults, TheUsersOwnDeviceModeIsChangedAndPutBack) {
  sim::spool::EditUserDevMode("Office", [](DEVMODEA& d) {
    d.dmOrientation = DMORIENT_PORTRAIT;
    d.dmPaperSize = DMPAPER_LEGAL;
    d.dmCopies = 3;
  });
  DEVMODEA own_during{};
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { sim::spool::UserDevMode("Office", &own_during); });
  EXPECT_EQ(PrintOnOffice("A3", 2), 1);
  EXPECT_EQ(own_during.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(own_during.dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(own_during.dmCopies, 3);
  DEVMODEA own{};
  ASSERT_TRUE(sim::spool::UserDevMode("Office", &own));
  EXPECT_EQ(own.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(own.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(own.dmCopies, 3);
  EXPECT_EQ(sim::spool::GlobalDevMode("Office").dmPaperSize, DMPAPER_A4);
}

// What is left where the user had none and it cannot simply go: the user's
// former values in a device mode of their own (what the user saw).
struct NoneBefore {
  const char* what;
  std::function<void()> during;  // while the page prints
  bool own_after;
  short paper_after, copies_after;
};
std::ostream& operator<<(std::ostream& out, const NoneBefore& c) { return out << c.what; }
const NoneBefore kNoneBefore[] = {
    // As Wine's spooler, which keeps its one device mode.
    {"the spooler refuses to remove it", [] { sim::FailCall("SetPrinterW", 1); }, true, DMPAPER_A4, 1},
    // The user set a member of their own meanwhile: it stays theirs.
    {"the user set copies meanwhile",
     [] { sim::spool::EditUserDevMode("Office", [](DEVMODEA& d) { d.dmCopies = 4; }); }, true, DMPAPER_A4, 4},
    // The administrator changed the printer's paper meanwhile: with none of
    // the user's own, the user sees it.
    {"the printer's paper changed meanwhile",
     [] {
       const sim::Rights rights = sim::CurrentRights();
       sim::SetRights(sim::Rights::Administrator);
       sim::spool::EditGlobalDevMode("Office", [](DEVMODEA& d) { d.dmPaperSize = DMPAPER_LEGAL; });
       sim::SetRights(rights);
     },
     false, DMPAPER_LEGAL, 1},
};

TEST_P(UsersOwnDefaults, WhereTheUserHadNoneTheirFormerValuesAreWhatIsLeft) {
  for (const NoneBefore& c : kNoneBefore) {
    SCOPED_TRACE(c.what);
    sim::Reset();
    SetUp();
    sim::browser::OnExec([&](const sim::browser::ExecCall&) { c.during(); });
    EXPECT_EQ(PrintOnOffice("A5", 1), 1);
    DEVMODEA own{};
    EXPECT_EQ(sim::spool::UserDevMode("Office", &own), c.own_after);
    EXPECT_EQ(Orientation("Office"), DMORIENT_LANDSCAPE);
    EXPECT_EQ(Paper("Office"), c.paper_after);
    EXPECT_EQ(sim::spool::DefaultDevMode("Office").dmCopies, c.copies_after);
  }
}

INSTANTIATE_TEST_SUITE_P(KorvelSettings, UsersOwnDefaults,
                         ::testing::Values(sim::Rights::Administrator, sim::Rights::StandardUser),
                         [](const ::testing::TestParamInfo<sim::Rights>& i) {
                           return std::string(i.param == sim::Rights::Administrator ? "Administrator"
                                                                                    : "StandardUser");
                         });
