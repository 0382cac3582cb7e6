// Shared set-up of the snapshot program's tests: the program's globals as a
// fresh process has them, and a machine with a default printer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/control/all.h"
#include "snapshot/glimmo.h"

namespace glimmo_test {

inline void FreshProcess() {
  SnapshotOptions = SnapshotFlags{1, 1, 1};
  std::memset(&PrinterChoice, 0, sizeof PrinterChoice);
  ProgramInstance = reinterpret_cast<HINSTANCE>(sim::NewHandle());
}

inline sim::gdi::PrinterMetrics A4At600() {
  sim::gdi::PrinterMetrics m;
  m.horzres = 4960;
  m.vertres = 7016;
  m.logpixelsx = m.logpixelsy = 600;
  return m;
}

class GlimmoTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshProcess(); }
};

inline std::string Text(HKEY root, const std::string& path, const std::string& name) {
  return sim::reg::ValueBytes(root, path, name);
}

}  // namespace glimmo_test
