// Every native test starts on an empty simulated machine.
#include <gtest/gtest.h>

#include "platform/sim/control/core.h"

namespace {
class FreshMachine : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { sim::Reset(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMachine);
  const int result = RUN_ALL_TESTS();
  // The process ends: what the last test's programs still held goes, as at
  // the end of a process on Windows (the leak sanitizer then sees only ours).
  sim::Reset();
  return result;
}
