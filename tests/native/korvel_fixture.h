// Shared arrangements for Korvel's native tests: printers, the default-printer
// entry, page-setup values, and a run of an operation with one platform call
// made to fail.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/korvel_state.h"

namespace korvel_test {

const char kPageSetup[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kVersionKey[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";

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
  sim::reg::SetText(HKEY_CURRENT_USER, kPageSetup, name, text);
}
// The value's text without its terminating zero.
inline std::string PageSetupText(const std::string& name) {
  std::string bytes = sim::reg::ValueBytes(HKEY_CURRENT_USER, kPageSetup, name);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

inline short Orientation(const std::string& printer) {
  return sim::spool::DefaultDevMode(printer).dmOrientation;
}
inline short Paper(const std::string& printer) {
  return sim::spool::DefaultDevMode(printer).dmPaperSize;
}

// Calls whose failure cannot be acted on (releases) are not injected.
inline bool IsRelease(const std::string& name) {
  return name == "ClosePrinter" || name == "GlobalFree" || name == "RegCloseKey" ||
         name == "LocalFree" || name == "GlobalUnlock" || name == "CloseHandle" ||
         name == "ReleaseMutex";
}

struct InjectedCall {
  int nth;           // 1-based position among all platform calls of the run
  std::string name;  // the platform function made to fail
};

// Runs `arrange` + `act` once to learn the calls `act` makes, then once per
// call (releases aside) with that call failing; `check` sees each failing run.
inline void ForEachInjectedFailure(const std::function<void()>& arrange,
                                   const std::function<void()>& act,
                                   const std::function<void(const InjectedCall&)>& check) {
  sim::Reset();
  ResetProcessState();
  arrange();
  sim::ClearCalls();
  act();
  std::vector<std::string> names;
  for (const sim::Call& c : sim::Calls()) names.push_back(c.name);
  ASSERT_FALSE(names.empty());
  for (size_t i = 0; i < names.size(); ++i) {
    if (IsRelease(names[i])) continue;
    sim::Reset();
    ResetProcessState();
    arrange();
    sim::ClearCalls();
    sim::FailNthCall(static_cast<int>(i + 1));
    act();
    SCOPED_TRACE("call " + std::to_string(i + 1) + " " + names[i] + " failing");
    // The failing run made the same calls up to the injected one.
    ASSERT_GT(sim::Calls().size(), i);
    EXPECT_EQ(sim::Calls()[i].name, names[i]);
    check(InjectedCall{static_cast<int>(i + 1), names[i]});
  }
}

}  // namespace korvel_test
