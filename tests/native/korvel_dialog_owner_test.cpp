// The owner of what a request shows (the browser host dialog, a message box,
// the page-setup dialog): the last active popup of the active window, and the
// owner's top-level window disabled with it while it is up.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "korvel_queries_machine.h"
#include "platform/sim/control/all.h"
#include "print_library/browser_host_dialog.h"
#include "print_library/frame/dialog_owner.h"
#include "print_library/frame/message_box.h"
#include "print_library/page_setup_export.h"

using namespace korvel_test;

namespace {

const RECT kRect{0, 0, 400, 300};

// What the test sees while the dialog or box is up.
struct During {
  bool seen = false;
  bool main_enabled = true;
  bool tool_enabled = true;
};

// Shows one thing and calls `look` while it is up.
struct Showing {
  const char* what;
  std::function<void(const std::function<void()>& look)> show;
};

const Showing kShowings[] = {
    {"browser host dialog",
     [](const std::function<void()>& look) {
       sim::browser::OnExec([look](const sim::browser::ExecCall&) { look(); });
       BrowserHostDialog dialog;
       dialog.SetRequestMode(PrintQuiet);
       dialog.SetUrl("http://host/");
       EXPECT_EQ(dialog.DoModal(), IDOK);
     }},
    {"message box",
     [](const std::function<void()>& look) {
       sim::user::QueueMessageBoxAction([look](HWND, const std::string&) { look(); });
       LibraryMessageBox("text");
     }},
    {"page-setup dialog",
     [](const std::function<void()>& look) {
       sim::pagesetup::Answer cancel;
       cancel.look = [look](HWND, const std::string&) { look(); };
       sim::pagesetup::QueueAnswer(cancel);
       EXPECT_EQ(KorvelExecWBPageSetup("", "", 1, ""), 0);
     }},
};

class DialogOwner : public KorvelMachine {
 protected:
  void SetUp() override {
    KorvelMachine::SetUp();
    InstallBrowser("6.0");
    InstallPrinter(Printer("Office"), "winspool,Ne01:");
    SetDefaultPrinter("Office");
  }
};

// A host calling from a tool window owned by its main window: the main window
// cannot be closed under the running request.
TEST_F(DialogOwner, AToolWindowsMainWindowIsDisabledWhileItIsUp) {
  for (const Showing& s : kShowings) {
    SCOPED_TRACE(s.what);
    sim::Reset();
    SetUp();
    HWND main = sim::user::CreateTopLevel(kRect, kRect);
    HWND tool = sim::user::CreateTopLevel(kRect, kRect, main);
    sim::user::SetActive(tool);
    During during;
    s.show([&] {
      during.seen = true;
      during.main_enabled = IsWindowEnabled(main) != 0;
      during.tool_enabled = IsWindowEnabled(tool) != 0;
    });
    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.tool_enabled);
    EXPECT_FALSE(during.main_enabled);
    EXPECT_TRUE(IsWindowEnabled(tool));
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

// The owner's chain of owners is walked to its end: a popup of a tool window
// of the main window.
TEST_F(DialogOwner, TheWholeChainOfOwnersEndsAtTheMainWindow) {
  for (const Showing& s : kShowings) {
    SCOPED_TRACE(s.what);
    sim::Reset();
    SetUp();
    HWND main = sim::user::CreateTopLevel(kRect, kRect);
    HWND tool = sim::user::CreateTopLevel(kRect, kRect, main);
    HWND popup = sim::user::CreateTopLevel(kRect, kRect, tool);
    sim::user::SetActive(tool);
    sim::user::SetLastActivePopup(tool, popup);
    During during;
    s.show([&] {
      during.seen = true;
      during.main_enabled = IsWindowEnabled(main) != 0;
    });
    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.main_enabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(popup));
  }
}

// A main window the host had disabled itself stays disabled afterwards.
TEST_F(DialogOwner, OnlyWhatWasDisabledIsEnabledAgain) {
  for (const Showing& s : kShowings) {
    SCOPED_TRACE(s.what);
    sim::Reset();
    SetUp();
    HWND main = sim::user::CreateTopLevel(kRect, kRect);
    HWND tool = sim::user::CreateTopLevel(kRect, kRect, main);
    sim::user::SetEnabled(main, false);
    sim::user::SetActive(tool);
    During during;
    s.show([&] {
      during.seen = true;
      during.main_enabled = IsWindowEnabled(main) != 0;
    });
    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.main_enabled);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(tool));
  }
}

TEST(TopLevelWindowOf, ParentsThenOwners) {
  sim::Reset();
  HWND main = sim::user::CreateTopLevel(kRect, kRect);
  HWND tool = sim::user::CreateTopLevel(kRect, kRect, main);
  HWND child = sim::user::CreateChild(kRect, tool);
  HWND grandchild = sim::user::CreateChild(kRect, child);
  HWND alone = sim::user::CreateTopLevel(kRect, kRect);
  const struct {
    const char* what;
    HWND window;
    HWND top;
  } cases[] = {
      {"no window", nullptr, nullptr},
      {"a window of its own", alone, alone},
      {"the main window", main, main},
      {"an owned window", tool, main},
      {"a child of an owned window", child, main},
      {"a child of a child", grandchild, main},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TopLevelWindowOf(c.window), c.top);
  }
}

}  // namespace
