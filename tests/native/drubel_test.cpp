/*
 * Checks that VediFile hands a path to the shell's open verb untouched and gives back the shell's
 * own result, and that DllMain returns true for known and unknown reasons. A case first sets the
 * result the simulated shell will give, then makes one call and reads the recorded execution back.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_opener/drubel.h"
#include "platform/sim/control/all.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

struct OpenCase {
  const char* path;
  // ShellExecute reports success with a value above 32, so 31, 32 and 33 lie around that limit,
  // and a result altered on either side of it would show.
  ULONG_PTR shell_result;
};

class VediFileTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(VediFileTest, AsksTheShellToOpenThePathUnchangedAndGivesItsResult) {
  const OpenCase& c = GetParam();
  sim::shell::SetResult(c.shell_result);

  HINSTANCE result = VediFile(c.path);

  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(result), c.shell_result);
  // An assertion, not an expectation, because the next line indexes the first record.
  ASSERT_EQ(sim::shell::Executions().size(), 1u);
  const sim::shell::ExecuteCall& call = sim::shell::Executions()[0];
  EXPECT_EQ(call.owner, GetDesktopWindow());
  EXPECT_TRUE(call.has_verb);
  EXPECT_EQ(call.verb, "Open");
  EXPECT_TRUE(call.has_file);
  EXPECT_EQ(call.file, c.path);
  EXPECT_FALSE(call.has_parameters);
  EXPECT_FALSE(call.has_directory);
  EXPECT_EQ(call.show, SW_SHOWNORMAL);
  EXPECT_EQ(call.show, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VediFileTest,
    ::testing::Values(OpenCase{"C:\\docs\\report.txt", 42}, OpenCase{"", 31},
                      OpenCase{"C:\\missing.txt", ERROR_FILE_NOT_FOUND},
                      OpenCase{"  spaced name .txt  ", 33},
                      OpenCase{"C:\\caf\xe9\\r\xe9sum\xe9.doc", 0},
                      OpenCase{"http://example.invalid/page?a=1;b=2", 32}));

// Null and empty stay distinct: the empty path above is still recorded as a file, a null one is
// not.
TEST(VediFileNullPath, PassesANullPathOnAsNull) {
  sim::shell::SetResult(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFile(nullptr)), static_cast<ULONG_PTR>(2));
  ASSERT_EQ(sim::shell::Executions().size(), 1u);
  EXPECT_FALSE(sim::shell::Executions()[0].has_file);
}

TEST(DrubelEntry, ReportsSuccessOnEveryNotification) {
  for (DWORD reason : {0u, 1u, 2u, 3u, 99u}) EXPECT_TRUE(DllMain(nullptr, reason, nullptr)) << reason;
}

}  // namespace
