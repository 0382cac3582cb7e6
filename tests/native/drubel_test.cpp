/*
 * Checks how VediFile and VediFileW hand a path to the shell, against a simulated shell that
 * records each request. A test first plants the shell's answer or sets up files, then makes the
 * call, and last compares the returned value and the recorded request. The simulation's state is
 * shared, so the order of set-up, call and look-up matters. DllMain is called directly as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_opener/drubel.h"
#include "platform/sim/control/all.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

struct OpenCase {
  const char* path;
  // ShellExecute's result is a number in a handle's type: above 32 means success, 32 or below is
  // an error code.
  ULONG_PTR shell_result;
};

class VediFileTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(VediFileTest, AsksTheShellToOpenThePathUnchangedAndGivesItsResult) {
  const OpenCase& c = GetParam();
  sim::shell::SetResult(c.shell_result);

  HINSTANCE result = VediFile(c.path);

  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(result), c.shell_result);
  // Stops the test here if nothing was recorded, since the next line indexes element 0.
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

// The results straddle the shell's limit: 33 is the lowest success and 32 the highest failure, and
// both must come back unaltered.
INSTANTIATE_TEST_SUITE_P(
    Paths, VediFileTest,
    ::testing::Values(OpenCase{"C:\\docs\\report.txt", 42}, OpenCase{"", 31},
                      OpenCase{"C:\\missing.txt", ERROR_FILE_NOT_FOUND},
                      OpenCase{"  spaced name .txt  ", 33},
                      OpenCase{"C:\\caf\xe9\\r\xe9sum\xe9.doc", 0},
                      OpenCase{"http://example.invalid/page?a=1;b=2", 32}));

// A null path must stay distinct from the empty one above, which still counts as a file given.
TEST(VediFileNullPath, PassesANullPathOnAsNull) {
  sim::shell::SetResult(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFile(nullptr)), static_cast<ULONG_PTR>(2));
  ASSERT_EQ(sim::shell::Executions().size(), 1u);
  EXPECT_FALSE(sim::shell::Executions()[0].has_file);
}

// The Unicode entry: a path in any script reaches the shell whole, as given,
// with the same verb, owner and show command.
TEST(VediFileW, AsksTheUnicodeShellToOpenThePathWhole) {
  const std::u16string paths[] = {u"C:\\\u62A5\u544A\\\u0391\u03BD\u03B1\u03C6\u03BF\u03C1\u03AC.html",
                                  u"C:\\caf\u00E9.txt", u"", u"  spaced  "};
  for (const std::u16string& path : paths) {
    // Without this, requests would pile up and the count of 1 below would fail on the second path.
    sim::Reset();
    sim::shell::SetResult(42);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFileW(path.c_str())), 42u);
    ASSERT_EQ(sim::shell::Executions().size(), 1u);
    const sim::shell::ExecuteCall& call = sim::shell::Executions()[0];
    EXPECT_TRUE(call.wide);
    EXPECT_EQ(call.file_w, path);
    EXPECT_EQ(call.verb_w, u"Open");
    EXPECT_EQ(call.owner, GetDesktopWindow());
    EXPECT_FALSE(call.has_parameters);
    EXPECT_FALSE(call.has_directory);
    EXPECT_EQ(call.show, SW_SHOWNORMAL);
  }
}

// No result is planted here: the outcome follows from the registered file and its extension's
// association. The second name lacks one character, so it is not found.
TEST(VediFileW, AFileOfThatNameOpens) {
  sim::shell::AddFile(u"C:\\\u62A5\u544A.txt");
  sim::shell::Associate(".txt");
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(VediFileW(u"C:\\\u62A5\u544A.txt")), 32u);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFileW(u"C:\\\u62A5.txt")), static_cast<ULONG_PTR>(SE_ERR_FNF));
}

// The 95/98 family's shell has no Unicode function: the path goes in the code page.
TEST(VediFileW, OnTheNinetyFiveFamilyThePathGoesInTheCodePage) {
  sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
  sim::shell::SetResult(33);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFileW(u"C:\\r\u00E9sum\u00E9.doc")), 33u);
  ASSERT_EQ(sim::shell::Executions().size(), 1u);
  EXPECT_FALSE(sim::shell::Executions()[0].wide);
  EXPECT_EQ(sim::shell::Executions()[0].file, "C:\\r\xe9sum\xe9.doc");
  // No reset comes between the two calls, so the null request is recorded at index 1.
  sim::shell::SetResult(2);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(VediFileW(nullptr)), 2u);
  EXPECT_FALSE(sim::shell::Executions()[1].has_file);
}

TEST(DrubelEntry, ReportsSuccessOnEveryNotification) {
  // Values 0 to 3 are the notifications Windows defines; 99 stands for an unknown one. Returning
  // FALSE on process attach would make the load fail.
  for (DWORD reason : {0u, 1u, 2u, 3u, 99u}) EXPECT_TRUE(DllMain(nullptr, reason, nullptr)) << reason;
}

}  // namespace
