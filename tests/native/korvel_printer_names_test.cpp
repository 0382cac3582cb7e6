// Printers named in any script: the spooler, the profile and the broadcasts
// are asked through their Unicode functions, so that a default printer named
// outside the code page comes back whole after a request on another printer,
// a printer so named is printed on and its defaults put back, and the device
// mode's own texts (its device and form names) come back as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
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

struct PrinterNameCase {
  const char* what;
  std::u16string name;
};
std::ostream& operator<<(std::ostream& out, const PrinterNameCase& c) { return out << c.what; }

const PrinterNameCase kNames[] = {
    {"Greek", u"\u0395\u03BA\u03C4\u03C5\u03C0\u03C9\u03C4\u03AE\u03C2 \u0393"},
    {"Chinese", u"\u6253\u5370\u673A 3"},
    // The ANSI functions would give "JP2 Pr?B" and "O" for these.
    {"characters the code page maps best-fit", u"JP2 Pr\u2192B \u03A9"},
    {"a code page's own letters", u"B\u00FCro"},
};

std::vector<WCHAR> Wide(const std::u16string& text) {
  std::vector<WCHAR> w(text.begin(), text.end());
  w.push_back(0);
  return w;
}

// A form name no code page holds whole.
const std::u16string kFormName = u"\u0391\u03C1\u03C7\u03B5\u03AF\u03BF \u4E2D";

class PrinterNamedInAnyScript : public ::testing::TestWithParam<PrinterNameCase> {
 protected:
  void SetUp() override {
    ResetProcessState();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Laser"), "winspool,LPT1:");
    sim::spool::PrinterSpec wanted = Printer("", DMPAPER_A4, DMORIENT_LANDSCAPE);
    wanted.wide_name = GetParam().name;
    wanted.port = "Ne07:";
    sim::spool::AddPrinter(wanted);
    sim::profile::Set("devices", GetParam().name, u"winspool,Ne07:");
    sim::spool::EditGlobalDevModeW(GetParam().name, [](DEVMODEW& d) {
      std::memset(d.dmFormName, 0, sizeof d.dmFormName);
      std::memcpy(d.dmFormName, kFormName.data(), kFormName.size() * sizeof(WCHAR));
    });
    SetPageSetupValue("header", "user header");
  }
  void TearDown() override {
    EXPECT_EQ(sim::Leaks(), "");
    EXPECT_FALSE(RequestRunning());
  }
  const std::u16string& Name() const { return GetParam().name; }
  std::u16string Entry() const { return Name() + u",Sim Driver,Ne07:"; }
  // The printer's device mode as the user sees it, and the user's own.
  DEVMODEW Seen() const { return sim::spool::DefaultDevModeW(Name()); }
};

// The default printer so named, a request on another printer: the entry
// names Laser while the page prints, and comes back whole afterwards; the
// printer-name query gives it whole through the Unicode entry.
TEST_P(PrinterNamedInAnyScript, AsTheDefaultComesBackWholeAfterARequestOnAnother) {
  sim::profile::Set("windows", "device", Entry());
  std::string during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { during = sim::profile::Get("windows", "device"); });
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", "A5", 2, 1, "Laser"), 1);
  EXPECT_EQ(during, "Laser,Sim Driver,LPT1:");
  EXPECT_EQ(sim::profile::GetW("windows", "device"), Entry());
  WCHAR buffer[256] = {0};
  EXPECT_EQ(KorvelGetPrinterNameW(buffer), 1);
  EXPECT_EQ(sim::text::Of(buffer), Name());
  // Only the Unicode functions wrote the entry.
  EXPECT_EQ(sim::CountCalls("WriteProfileStringA"), 0);
  EXPECT_EQ(sim::CountCalls("WriteProfileStringW"), 2);
}

// A printer so named, printed on through the Unicode entry with the
// request's paper and orientation: it is the default while the page prints,
// which prints with the request's values; afterwards the default, the
// user's defaults and the device mode's names are as they were.
TEST_P(PrinterNamedInAnyScript, IsPrintedOnAndItsDefaultsComeBack) {
  sim::profile::Set("windows", "device", u"Laser,Sim Driver,LPT1:");
  const DEVMODEW before = Seen();
  std::u16string entry_during;
  DEVMODEW own_during{};
  bool had_own_during = false;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) {
    entry_during = sim::profile::GetW("windows", "device");
    had_own_during = sim::spool::UserDevMode(Name());
    own_during = sim::spool::DefaultDevModeW(Name());
  });
  const std::vector<WCHAR> printer = Wide(Name());
  const std::vector<WCHAR> header = Wide(u"request header");
  const std::vector<WCHAR> paper = Wide(u"A5");
  const std::vector<WCHAR> url = Wide(u"http://page/");
  EXPECT_EQ(KorvelExecWBPrintW(url.data(), 0, nullptr, header.data(), nullptr, paper.data(), 1, 1, printer.data()),
            1);
  EXPECT_EQ(entry_during, Entry());
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].orientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(sim::browser::Execs()[0].paper_size, DMPAPER_A5);
  EXPECT_TRUE(had_own_during);
  EXPECT_EQ(std::u16string(own_during.dmDeviceName), std::u16string(before.dmDeviceName));
  EXPECT_EQ(std::u16string(own_during.dmFormName), kFormName);
  // The announcement names the printer whole.
  bool announced = false;
  for (const auto& b : sim::broadcast::Log())
    if (b.msg == WM_DEVMODECHANGE) {
      EXPECT_TRUE(b.wide);
      EXPECT_EQ(b.text_w, Name());
      announced = true;
    }
  EXPECT_TRUE(announced);

  EXPECT_EQ(sim::profile::GetW("windows", "device"), u"Laser,Sim Driver,LPT1:");
  const DEVMODEW after = Seen();
  EXPECT_EQ(after.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(after.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(std::u16string(after.dmDeviceName), std::u16string(before.dmDeviceName));
  EXPECT_EQ(std::u16string(after.dmFormName), kFormName);
  // The user had no device mode of their own, and has none again.
  EXPECT_FALSE(sim::spool::UserDevMode(Name()));
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
}

// The same through the ANSI entry, the name in the code page: it prints on
// the printer where the code page holds the name, and, where it does not,
// on no other printer than the default (and changes nothing of the printer).
TEST_P(PrinterNamedInAnyScript, ThroughTheAnsiEntryIsFoundWhereTheCodePageHoldsItsName) {
  sim::profile::Set("windows", "device", u"Laser,Sim Driver,LPT1:");
  const bool fits = sim::text::FitsCodePage(Name());
  std::u16string entry_during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { entry_during = sim::profile::GetW("windows", "device"); });
  const std::string ansi = sim::text::ToAnsi(Name());
  EXPECT_EQ(KorvelExecWBPrint("http://page/", 0, "", "request header", "", "A5", 1, 1, ansi.c_str()), 1);
  EXPECT_EQ(entry_during, fits ? Entry() : u"Laser,Sim Driver,LPT1:");
  EXPECT_EQ(sim::profile::GetW("windows", "device"), u"Laser,Sim Driver,LPT1:");
  EXPECT_EQ(Seen().dmPaperSize, DMPAPER_A4);
  EXPECT_FALSE(sim::spool::UserDevMode(Name()));
}

// A user with a device mode of their own on the printer: it is the one
// changed and put back, its names whole.
TEST_P(PrinterNamedInAnyScript, TheUsersOwnDeviceModeKeepsItsNames) {
  sim::profile::Set("windows", "device", u"Laser,Sim Driver,LPT1:");
  sim::spool::EditUserDevModeW(Name(), [](DEVMODEW& d) {
    d.dmPaperSize = DMPAPER_LEGAL;
    d.dmCopies = 2;
  });
  const DEVMODEW before = Seen();
  std::u16string entry_during;
  sim::browser::OnExec([&](const sim::browser::ExecCall&) { entry_during = sim::profile::GetW("windows", "device"); });
  const std::vector<WCHAR> printer = Wide(Name());
  const std::vector<WCHAR> paper = Wide(u"A3");
  const std::vector<WCHAR> url = Wide(u"http://page/");
  EXPECT_EQ(KorvelExecWBPrintW(url.data(), 0, nullptr, nullptr, nullptr, paper.data(), 2, 1, printer.data()), 1);
  EXPECT_EQ(entry_during, Entry());
  ASSERT_EQ(sim::browser::Execs().size(), 1u);
  EXPECT_EQ(sim::browser::Execs()[0].paper_size, DMPAPER_A3);
  DEVMODEA own;
  ASSERT_TRUE(sim::spool::UserDevMode(Name(), &own));
  const DEVMODEW after = Seen();
  EXPECT_EQ(after.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(after.dmOrientation, before.dmOrientation);
  EXPECT_EQ(after.dmCopies, 2);
  EXPECT_EQ(std::u16string(after.dmDeviceName), std::u16string(before.dmDeviceName));
  EXPECT_EQ(std::u16string(after.dmFormName), kFormName);
  EXPECT_EQ(sim::spool::GlobalDevMode(Name()).dmPaperSize, DMPAPER_A4);
}

// A request on the printer killed while its page prints: the next process's
// first call puts back the default and the user's defaults.
TEST_P(PrinterNamedInAnyScript, AfterAKilledRequestIsPutBackByTheNextProcess) {
  sim::profile::Set("windows", "device", u"Laser,Sim Driver,LPT1:");
  sim::browser::OnExec([](const sim::browser::ExecCall&) { sim::FailFromNthCall(1); });
  const std::vector<WCHAR> printer = Wide(Name());
  const std::vector<WCHAR> paper = Wide(u"A5");
  const std::vector<WCHAR> url = Wide(u"http://page/");
  KorvelExecWBPrintW(url.data(), 0, nullptr, nullptr, nullptr, paper.data(), 1, 1, printer.data());
  sim::ClearFailures();
  sim::browser::OnExec(nullptr);
  sim::proc::Kill();
  ResetProcessState();
  EXPECT_EQ(sim::profile::GetW("windows", "device"), Entry());
  EXPECT_EQ(Seen().dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(KorvelGetCopies(), 1);
  EXPECT_EQ(sim::profile::GetW("windows", "device"), u"Laser,Sim Driver,LPT1:");
  EXPECT_EQ(Seen().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(Seen().dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(std::u16string(Seen().dmFormName), kFormName);
  EXPECT_FALSE(sim::spool::UserDevMode(Name()));
  EXPECT_FALSE(sim::reg::KeyExists(HKEY_CURRENT_USER, kJournalKey));
}

INSTANTIATE_TEST_SUITE_P(KorvelPrinterNames, PrinterNamedInAnyScript, ::testing::ValuesIn(kNames),
                         CaseName<PrinterNameCase>);

}  // namespace
