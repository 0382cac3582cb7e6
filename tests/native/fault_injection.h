// One platform call made to fail: a run of an operation is made once to learn
// the calls it makes, then once per call with that call failing (or with the
// process dying at it). Used by the library's and the snapshot program's tests
// alike.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"

namespace fault_test {

// Calls that give something back: a failure injected there is the platform
// keeping the resource, which no caller can act on, so none is injected.
inline bool IsRelease(const std::string& name) {
  for (const char* release :
       {"RegCloseKey", "ClosePrinter", "GlobalFree", "GlobalUnlock", "LocalFree", "ReleaseDC",
        "DeleteDC", "DeleteObject", "CloseHandle", "ReleaseMutex", "CoUninitialize",
        "SysFreeString", "VariantClear", "KillTimer", "ReleaseCapture", "EndDialog"})
    if (name == release) return true;
  return false;
}

// Calls that find the system's Unicode functions (which family the system
// is, and each function by name): where one fails, the library takes the
// ANSI function in its place, which does the same for a text of the code page.
inline bool FindsASystemFunction(const std::string& name) {
  return name == "GetVersionExA" || name == "GetModuleHandleA" || name == "GetProcAddress";
}

// The positions (0-based) of the calls of a run whose failure fails a browser
// version check: opening "Software" at the start of the walk to the version
// key, and asking for the size of value "IE". A level of the walk that cannot
// be opened leaves the version at 6.0, and the outcome of the second read is
// not looked at.
inline std::set<size_t> VersionCheckFailures(const std::vector<sim::Call>& calls) {
  // The check's walk opens "Software" to read values only, each level after
  // it likewise; only that first open and the value's size query fail it.
  const std::string software = "Software access=0x1 ";  // KEY_QUERY_VALUE
  std::set<size_t> failing;
  for (size_t start = 0; start < calls.size(); ++start) {
    if (calls[start].name != "RegOpenKeyExA" || calls[start].detail.rfind(software, 0) != 0) continue;
    for (size_t i = start + 1; i < calls.size(); ++i) {
      if (calls[i].name == "RegOpenKeyExA" && calls[i].detail.rfind(software, 0) == 0) break;
      if (calls[i].name == "RegQueryValueExA" && calls[i].detail == "IE size only") {
        failing.insert(start);
        failing.insert(i);
        break;
      }
    }
  }
  return failing;
}

// The call made to fail in one run.
struct InjectedCall {
  size_t index;                          // 0-based position among the calls of the run
  std::string name;                      // the platform function made to fail
  std::string detail;                    // its arguments as the simulation logs them
  const std::vector<sim::Call>* normal;  // every call of the run without a failure
};

struct InjectionOptions {
  // Calls not to fail beyond the releases (e.g. what the simulation does on
  // its own behalf).
  std::function<bool(const sim::Call&)> skip;
  // Sees the calls of the run without a failure, before any failing run.
  std::function<void(const std::vector<sim::Call>&)> normal_run;
  // The call fails and so does every call after it, releases included: the
  // process is dead from that call on (`check` then sees it before it goes).
  bool from_then_on = false;
};

// Each run starts from a fresh simulation: `arrange` sets the machine up (and
// the process state the code under test keeps), `act` makes the calls counted.
// `check` sees each failing run, made with the same calls up to the failing
// one.
inline void ForEachInjectedFailure(const std::function<void()>& arrange,
                                   const std::function<void()>& act,
                                   const std::function<void(const InjectedCall&)>& check,
                                   const InjectionOptions& options = {}) {
  sim::Reset();
  arrange();
  sim::ClearCalls();
  act();
  const std::vector<sim::Call> normal = sim::Calls();
  ASSERT_FALSE(normal.empty());
  if (options.normal_run) options.normal_run(normal);
  for (size_t i = 0; i < normal.size(); ++i) {
    if (!options.from_then_on && IsRelease(normal[i].name)) continue;
    if (options.skip && options.skip(normal[i])) continue;
    SCOPED_TRACE("call " + std::to_string(i + 1) + " " + normal[i].name + " " + normal[i].detail +
                 " failing");
    sim::Reset();
    arrange();
    sim::ClearCalls();
    if (options.from_then_on) {
      sim::FailFromNthCall(static_cast<int>(i + 1));
    } else {
      sim::FailNthCall(static_cast<int>(i + 1));
    }
    act();
    ASSERT_GT(sim::Calls().size(), i);
    EXPECT_EQ(sim::Calls()[i].name, normal[i].name);
    check(InjectedCall{i, normal[i].name, normal[i].detail, &normal});
  }
}

}  // namespace fault_test
