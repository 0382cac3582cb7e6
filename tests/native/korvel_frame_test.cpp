// The library frame: start-up and shut-down, the COM answers, the message box
// and the trimming of text arguments.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/control/all.h"
#include "platform/sim/frame/library_load.h"
#include "platform/win.h"
#include "print_library/frame/app.h"
#include "print_library/base/message_box.h"
#include "print_library/base/text_args.h"
#include "print_library/exports/korvel_exports.h"
#include "print_library/settings/process_state.h"

namespace {

TEST(KorvelFrame, LoadInitialisesOleThenCom) {
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  std::vector<std::string> order;
  for (const sim::Call& c : sim::Calls())
    if (c.name == "OleInitialize" || c.name == "CoInitialize") order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"OleInitialize", "CoInitialize"}));
  EXPECT_EQ(sim::ole::OleDepth(), 1);
  SimulateLibraryUnload();
}

// The loading thread's COM is as deep after the unload as before the load,
// whatever the host had begun itself, so that it may choose its apartment
// again once the library is gone.
TEST(KorvelFrame, UnloadLeavesTheThreadsComAsTheLoadFoundIt) {
  struct Case {
    const char* what;
    DWORD host_init;  // the host's own initialisation before the load, or none
  } cases[] = {
      {"a thread without COM", ~0u},
      {"a host in a single-threaded apartment", COINIT_APARTMENTTHREADED},
      {"a host in the multithreaded apartment", COINIT_MULTITHREADED},
  };
  for (const Case& c : cases) {
    sim::Reset();
    if (c.host_init != ~0u) ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, c.host_init))) << c.what;
    const int com = sim::ole::ComDepth();
    const int ole = sim::ole::OleDepth();
    ASSERT_NE(SimulateLibraryLoad(), nullptr) << c.what;
    SimulateLibraryUnload();
    EXPECT_EQ(sim::ole::ComDepth(), com) << c.what;
    EXPECT_EQ(sim::ole::OleDepth(), ole) << c.what;
    if (c.host_init == ~0u) {
      // Nothing of the library's is left: the thread may enter the
      // multithreaded apartment now.
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << c.what;
      CoUninitialize();
    } else {
      CoUninitialize();
    }
    EXPECT_EQ(sim::Leaks(), "") << c.what;
  }
}

// Unloaded on another thread than the one that loaded it (FreeLibrary may
// come from any): that thread's COM is its own and stays as it was, whatever
// it is; the loading thread keeps what the load began, which no other thread
// can end.
TEST(KorvelFrame, UnloadOnAnotherThreadLeavesThatThreadsComAlone) {
  struct Case {
    const char* what;
    DWORD unloader_init;  // the unloading thread's own initialisation, or none
  } cases[] = {
      {"a thread without COM", ~0u},
      {"a thread in a single-threaded apartment", COINIT_APARTMENTTHREADED},
      {"a thread in the multithreaded apartment", COINIT_MULTITHREADED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Reset();
    ASSERT_NE(SimulateLibraryLoad(), nullptr);
    int com_before = -1, com_after = -1, ole_after = -1;
    HRESULT again = E_FAIL;
    sim::proc::RunOnNewThread([&] {
      if (c.unloader_init != ~0u) CoInitializeEx(nullptr, c.unloader_init);
      com_before = sim::ole::ComDepth();
      SimulateLibraryUnload();
      com_after = sim::ole::ComDepth();
      ole_after = sim::ole::OleDepth();
      // Still its own apartment, of its own kind.
      again = CoInitializeEx(nullptr, c.unloader_init == ~0u ? COINIT_MULTITHREADED : c.unloader_init);
      if (SUCCEEDED(again)) CoUninitialize();
      while (sim::ole::ComDepth() > 0) CoUninitialize();
    });
    EXPECT_EQ(com_after, com_before);
    EXPECT_EQ(ole_after, 0);
    EXPECT_EQ(again, c.unloader_init == ~0u ? S_OK : S_FALSE);
    EXPECT_EQ(sim::ole::ComDepth(), 2) << "the loading thread's OLE and COM";
    EXPECT_EQ(sim::ole::OleDepth(), 1);
    EXPECT_EQ(sim::Leaks(), "") << "no uninitialisation of a thread without its initialisation";
    CoUninitialize();
    OleUninitialize();
  }
}

// The parameter is the name of the call made to fail; the other start-up call works as usual.
class FailingInitialisation : public ::testing::TestWithParam<const char*> {};

TEST_P(FailingInitialisation, DoesNotFailTheLoad) {
  const std::string call = GetParam();
  sim::FailCall(call);
  EXPECT_NE(SimulateLibraryLoad(), nullptr);
  SimulateLibraryUnload();
  // Only an initialisation that succeeded is ended (an unbalanced one is a
  // fault the simulation reports).
  EXPECT_EQ(sim::ole::ComDepth(), 0);
  EXPECT_EQ(sim::ole::OleDepth(), 0);
  EXPECT_EQ(sim::Leaks(), "");
}

// The call's own name serves as the case name, which works because googletest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(KorvelFrame, FailingInitialisation,
                         ::testing::Values("OleInitialize", "CoInitialize"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(KorvelFrame, StateIsEmptyAtLoad) {
  // The state is dirtied first, so that the zeros and the empty name below can only come from the
  // load and not from the variables' initial values.
  BrowserVersion = 6.0;
  RememberedPrinterName = "left over";
  RememberedMargins = {1, 2, 3, 4};
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  EXPECT_EQ(BrowserVersion, 0.0);
  EXPECT_TRUE(RememberedPrinterName.empty());
  // Each margin zero, not merely their sum ({1, -1, 0, 0} is no empty record).
  EXPECT_EQ(RememberedMargins.left, 0);
  EXPECT_EQ(RememberedMargins.top, 0);
  EXPECT_EQ(RememberedMargins.right, 0);
  EXPECT_EQ(RememberedMargins.bottom, 0);
  SimulateLibraryUnload();
}

TEST(KorvelFrame, ClassObjectIsNeverAvailable) {
  int dummy = 0;
  // Starts as a valid pointer, so that the null below shows it was written.
  void* out = &dummy;
  EXPECT_EQ(ClassObjectAnswer(&out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  // No place for the answer: still no class, and nothing written anywhere.
  EXPECT_EQ(ClassObjectAnswer(nullptr), CLASS_E_CLASSNOTAVAILABLE);
}

TEST(KorvelFrame, CanUnloadOnlyWithoutLiveOleObjects) {
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  EXPECT_EQ(CanUnloadAnswer(), S_OK);
  // Two objects tell a count from a mere flag: the answer stays S_FALSE after the first release (2
  // to 1) and turns to S_OK only at 0.
  AddLiveOleObject();
  AddLiveOleObject();
  EXPECT_EQ(CanUnloadAnswer(), S_FALSE);
  ReleaseLiveOleObject();
  EXPECT_EQ(CanUnloadAnswer(), S_FALSE);
  ReleaseLiveOleObject();
  EXPECT_EQ(CanUnloadAnswer(), S_OK);
  SimulateLibraryUnload();
}

TEST(KorvelFrame, DummyGivesZeroAndCallsNothing) {
  // Anything logged after this point would come from KorvelDummy.
  sim::ClearCalls();
  EXPECT_EQ(KorvelDummy(), 0);
  EXPECT_TRUE(sim::Calls().empty());
}

TEST(KorvelFrame, TrimmingRule) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\n\v\f\r", ""},
      {"  A4\t", "A4"},
      {"A4 Small", "A4 Small"},
      {"\r\nLetter Transverse \n", "Letter Transverse"},
      {"x", "x"},
      {" a b ", "a b"},
      {"\xa0name\xa0", "\xa0name\xa0"},  // a non-breaking space is not white space here
  };
  // Both functions follow one rule: white space goes at the two ends only, so " a b " becomes "a
  // b" with its inner blank kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TrimmedArg(c.in), c.out);
    EXPECT_EQ(TrimText(c.in), c.out);
  }
  // A null argument counts as empty text in both functions; ArgText differs from TrimmedArg in
  // keeping the outer blanks.
  EXPECT_EQ(TrimmedArg(nullptr), "");
  EXPECT_EQ(ArgText(nullptr), "");
  EXPECT_EQ(ArgText("  kept  "), "  kept  ");
}

TEST(KorvelFrame, CaptionIsTheFileNameWithoutExtension) {
  struct Case {
    const char* path;
    const char* caption;
  } cases[] = {
      {"C:\\windows\\system32\\Korvel.dll", "Korvel"},
      {"C:\\apps\\Korvel2.dll", "Korvel2"},
      {"D:\\x\\my.copy.of.Korvel.dll", "my.copy.of.Korvel"},
      {"Korvel.dll", "Korvel"},
      {"C:\\dir.v2\\Korvel", "Korvel"},
      {"\\\\server\\share\\Printing.DLL", "Printing"},
  };
  // Only the last dot after the last backslash starts an extension: "my.copy.of.Korvel.dll" loses
  // just ".dll", and the dot in "dir.v2" cuts nothing from "Korvel".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CaptionFromModulePath(c.path), c.caption);
  }
}

TEST(KorvelFrame, MessageBoxOfARenamedCopyCarriesItsName) {
  // The path goes in at the load, since LibraryMessageBox takes no caption and derives it from the
  // module's path.
  ASSERT_NE(SimulateLibraryLoad("C:\\host\\KorvelRenamed.dll"), nullptr);
  LibraryMessageBox("Hello");
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  const auto& box = sim::user::MessageBoxes()[0];
  EXPECT_EQ(box.caption, "KorvelRenamed");
  EXPECT_EQ(box.text, "Hello");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.owner, nullptr);  // no active window
  SimulateLibraryUnload();
}

TEST(KorvelFrame, MessageBoxIsOwnedByTheLastActivePopup) {
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  RECT r = {0, 0, 100, 100};
  HWND main = sim::user::CreateTopLevel(r, r);
  HWND popup = sim::user::CreateTopLevel(r, r, main);
  sim::user::SetActive(main);
  // The active window is main, yet the box must belong to its last popup; owned by main, it would
  // leave the popup open to input.
  sim::user::SetLastActivePopup(main, popup);
  LibraryMessageBox("text");
  ASSERT_EQ(sim::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].owner, popup);
  // The owner is disabled while the box is up and must be enabled again afterwards.
  EXPECT_FALSE(sim::user::MessageBoxes()[0].owner_was_enabled);
  EXPECT_TRUE(IsWindowEnabled(popup));
  SimulateLibraryUnload();
}

TEST(KorvelFrame, MessageBoxKeepsAnIconOrButtonsItWasGiven) {
  ASSERT_NE(SimulateLibraryLoad(), nullptr);
  LibraryMessageBox("q", MB_OK | MB_ICONQUESTION);
  // The bare 4 has no icon bits, and still no exclamation mark is added: that is the default only
  // when no type is passed.
  LibraryMessageBox("y", 4 /* yes/no */);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 2u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONQUESTION));
  EXPECT_EQ(sim::user::MessageBoxes()[1].type, 4u);
  SimulateLibraryUnload();
}

}  // namespace
