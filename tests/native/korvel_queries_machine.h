// A simulated machine for the page-setup and query exports: the browser's
// version and page-setup values, installed printers with their "devices"
// entries, and the default printer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"
#include "print_library/korvel_state.h"

namespace korvel_test {

constexpr const char* kVersionKey = "Software\\Microsoft\\Internet Explorer\\Version Vector";
constexpr const char* kPageSetupKey = "Software\\Microsoft\\Internet Explorer\\PageSetup";

inline void InstallBrowser(const std::string& version) {
  sim::reg::SetText(HKEY_LOCAL_MACHINE, kVersionKey, "IE", version);
}

// The version key without its value: every version check fails.
inline void BreakBrowserVersion() {
  sim::reg::DeleteKey(HKEY_LOCAL_MACHINE, kVersionKey);
  sim::reg::CreateKey(HKEY_LOCAL_MACHINE, kVersionKey);
}

inline void SetPageSetupValue(const std::string& name, const std::string& text) {
  sim::reg::SetText(HKEY_CURRENT_USER, kPageSetupKey, name, text);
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

// Calls that give something back: a failure injected there is the platform
// keeping the resource, not the caller forgetting it.
inline bool IsReleaseCall(const std::string& name) {
  for (const char* release : {"RegCloseKey", "ClosePrinter", "GlobalFree", "GlobalUnlock",
                              "LocalFree", "ReleaseDC", "DeleteDC", "CloseHandle"})
    if (name == release) return true;
  return false;
}

inline bool MarginsAre(const MarginRect& m, int left, int top, int right, int bottom) {
  return m.left == left && m.top == top && m.right == right && m.bottom == bottom;
}

// Every test starts with the library freshly loaded and ends with every key,
// printer handle, block and device context released.
class KorvelMachine : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { EXPECT_EQ(sim::Leaks(), ""); }
};

}  // namespace korvel_test
