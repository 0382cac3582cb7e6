// The owner of what a request shows (the browser host dialog, a message box,
// the page-setup dialog): the last active popup of the active window, and the
// owner's top-level window disabled with it while it is up.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/sim/control/all.h"
#include "print_library/browser/browser_host_dialog.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/base/message_box.h"
#include "print_library/exports/page_setup_export.h"
#include "tests/native/korvel_fixture.h"

using namespace korvel_test;

namespace {

const RECT kRect{0, 0, 400, 300};

// What the test sees while the dialog or box is up.
struct During {
  bool seen = false;
  bool main_enabled = true;
  bool owner_enabled = true;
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

// The host's windows: a main window, a tool window it owns (the active
// window), and maybe a popup of the tool window (its last active popup).
struct Arrangement {
  const char* what;
  bool with_popup;
  bool main_disabled_before;  // by the host itself
};

// A host calling from a tool window owned by its main window: the main window
// cannot be closed under the running request, and afterwards it is as the
// host left it.
std::ostream& operator<<(std::ostream& out, const Arrangement& a) { return out << a.what; }
std::ostream& operator<<(std::ostream& out, const Showing& s) { return out << s.what; }

const Arrangement kArrangements[] = {
    {"the tool window owns it", false, false},
    {"a popup of the tool window owns it", true, false},
    {"the host had disabled its main window", false, true},
};

class HostWindows : public DialogOwner,
                    public ::testing::WithParamInterface<std::tuple<Arrangement, Showing>> {};

TEST_P(HostWindows, TheOwnersTopLevelWindowIsDisabledWhileItIsUp) {
  const auto& [a, s] = GetParam();
  HWND main = sim::user::CreateTopLevel(kRect, kRect);
  HWND tool = sim::user::CreateTopLevel(kRect, kRect, main);
  HWND owner = tool;
  if (a.with_popup) {
    owner = sim::user::CreateTopLevel(kRect, kRect, tool);
    sim::user::SetLastActivePopup(tool, owner);
  }
  if (a.main_disabled_before) sim::user::SetEnabled(main, false);
  sim::user::SetActive(tool);
  During during;
  s.show([&] {
    during.seen = true;
    during.main_enabled = IsWindowEnabled(main) != 0;
    during.owner_enabled = IsWindowEnabled(owner) != 0;
  });
  ASSERT_TRUE(during.seen);
  EXPECT_FALSE(during.owner_enabled);
  EXPECT_FALSE(during.main_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(tool));
  // Only what was disabled for the dialog or box is enabled again.
  EXPECT_EQ(IsWindowEnabled(main) != 0, !a.main_disabled_before);
}

std::string HostWindowsName(const ::testing::TestParamInfo<std::tuple<Arrangement, Showing>>& i) {
  return CaseIdentifier(std::string(std::get<1>(i.param).what) + " when " + std::get<0>(i.param).what);
}

INSTANTIATE_TEST_SUITE_P(DialogOwner, HostWindows,
                         ::testing::Combine(::testing::ValuesIn(kArrangements), ::testing::ValuesIn(kShowings)),
                         HostWindowsName);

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
