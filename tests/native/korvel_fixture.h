// Shared arrangements for Korvel's native tests: a simulated machine with the
// browser's version and page-setup values, installed printers with their
// "devices" entries, the default printer, and the user's settings that a
// request must leave as it found them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/printers/printers.h"
#include "print_library/settings/process_state.h"
#include "tests/native/fault_injection.h"

// How a margin value shows in a failing check.
inline std::ostream& operator<<(std::ostream& out, const MarginRect& m) {
  return out << "{" << m.left << ", " << m.top << ", " << m.right << ", " << m.bottom << "}";
}

// How a printer's defaults show in a failing check.
inline std::ostream& operator<<(std::ostream& out, const DevModeFields& f) {
  return out << "{mask 0x" << std::hex << f.mask << std::dec << ": " << DevModeFieldsText(f) << "}";
}

namespace korvel_test {

constexpr const char* kVersionKey = "Software\\Microsoft\\Internet Explorer\\Version Vector";
constexpr const char* kPageSetupKey = "Software\\Microsoft\\Internet Explorer\\PageSetup";
// The library's own key: a request's journal while it runs.
constexpr const char* kJournalKey = "Software\\Ostrova Quenby\\Korvel\\Journal v3";
// The earlier builds' journal, a sibling of today's.
constexpr const char* kEarlierJournalKey = "Software\\Ostrova Quenby\\Korvel\\Journal";

using fault_test::ForEachInjectedFailure;
using fault_test::InjectedCall;

// A parameterised case's name from a text: "named wins over remembered"
// becomes "NamedWinsOverRemembered".
inline std::string CaseIdentifier(const std::string& text) {
  std::string name;
  bool word_start = true;
  for (char ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) {
      word_start = true;
      continue;
    }
    name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    word_start = false;
  }
  return name;
}
// The name of a case from its `what`.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return CaseIdentifier(info.param.what);
}

inline void AddPrinter(const std::string& name, short orientation = DMORIENT_PORTRAIT,
                       short paper = DMPAPER_LETTER, const std::string& driver = "Sim Driver",
                       const std::string& port = "LPT1:") {
  sim::spool::PrinterSpec wanted;
  wanted.name = name;
  wanted.orientation = orientation;
  wanted.paper_size = paper;
  wanted.driver = driver;
  wanted.port = port;
  sim::spool::AddPrinter(wanted);
}

inline void SetDefaultEntry(const std::string& entry) {
  sim::profile::Set("windows", "device", entry);
}
inline std::string DefaultEntry() { return sim::profile::Get("windows", "device"); }

inline void SetPageSetupValue(const std::string& name, const std::string& text) {
  sim::reg::SetText(HKEY_CURRENT_USER, kPageSetupKey, name, text);
}
// The value's text without its terminating zero.
inline std::string PageSetupText(const std::string& name) {
  std::string bytes = sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

inline short Orientation(const std::string& printer) {
  return sim::spool::DefaultDevMode(printer).dmOrientation;
}
inline short Paper(const std::string& printer) {
  return sim::spool::DefaultDevMode(printer).dmPaperSize;
}

// The systems whose spooler and profile the library asks through their ANSI
// functions, and which know no per-user printer defaults: the 95/98 family,
// and NT 4.0 (whose Unicode functions the library uses, but which refuses
// level 9 with ERROR_INVALID_LEVEL).
inline void OnWindows98() { sim::sys::SetVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222); }
inline void OnNt4() { sim::sys::SetVersion(VER_PLATFORM_WIN32_NT, 4, 0, 1381); }

// The calls of a platform function in either form (its ANSI name ends in A,
// its Unicode name in W): the library takes the form the system has.
inline bool IsCallOf(const std::string& name, const std::string& function) {
  return name == function + "A" || name == function + "W";
}
inline int CallsOfEitherForm(const std::string& function) {
  return sim::CountCalls(function + "A") + sim::CountCalls(function + "W");
}

// A test about what only an administrator may do (a printer's own defaults,
// at level 2) runs in that role alone: as a user without administrator
// rights it is skipped, saying why.
#define ONLY_AS_ADMINISTRATOR(why)                                                     \
  do {                                                                                 \
    if (!sim::Elevated()) GTEST_SKIP() << "needs administrator rights: " << (why);    \
  } while (0)

inline void InstallBrowser(const std::string& version) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kVersionKey, "IE", version);
}

// The version key without its value: every version check fails.
inline void BreakBrowserVersion() {
  sim::reg::DeleteKey(HKEY_LOCAL_MACHINE, kVersionKey);
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kVersionKey);
}

// A printer in the spooler and in profile section "devices".
inline void InstallPrinter(sim::spool::PrinterSpec wanted, const std::string& devices_entry) {
  sim::spool::AddPrinter(wanted);
  sim::profile::Set("devices", wanted.name, devices_entry);
}

inline void SetDefaultPrinter(const std::string& name) {
  sim::profile::Set("windows", "device", name + ",winspool,LPT1:");
}

inline sim::spool::PrinterSpec Printer(const std::string& name, short paper = DMPAPER_LETTER,
                                       short orientation = DMORIENT_PORTRAIT) {
  sim::spool::PrinterSpec wanted;
  wanted.name = name;
  wanted.paper_size = paper;
  wanted.orientation = orientation;
  return wanted;
}

// What a request must leave as it found it: every page-setup value (type and
// bytes), the default-printer entry, and the printers' orientation, paper and
// copies.
struct UserSettings {
  std::map<std::string, std::pair<DWORD, std::string>> page_setup;
  std::string default_printer;
  std::map<std::string, std::vector<short>> device_modes;

  static UserSettings Read(const std::vector<std::string>& printers = {"Laser", "Office"}) {
    UserSettings s;
    for (const std::string& name : sim::reg::ValueNames(HKEY_CURRENT_USER, kPageSetupKey))
      s.page_setup[name] = {sim::reg::ValueType(HKEY_CURRENT_USER, kPageSetupKey, name),
                            sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetupKey, name)};
    s.default_printer = sim::profile::Get("windows", "device");
    for (const std::string& p : printers) {
      DEVMODEA dm = sim::spool::DefaultDevMode(p);
      s.device_modes[p] = {dm.dmOrientation, dm.dmPaperSize, dm.dmCopies};
    }
    return s;
  }
  bool operator==(const UserSettings& o) const {
    return page_setup == o.page_setup && default_printer == o.default_printer &&
           device_modes == o.device_modes;
  }
  std::string Describe() const {
    std::ostringstream out;
    for (const auto& v : page_setup) out << v.first << "=" << v.second.second.c_str() << "; ";
    out << "device=" << default_printer << "; ";
    for (const auto& d : device_modes)
      out << d.first << " orient " << d.second[0] << " paper " << d.second[1] << "; ";
    return out.str();
  }
};

// Every test starts with the library freshly loaded and ends with every key,
// printer handle, block and device context released.
class KorvelMachine : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

}  // namespace korvel_test
