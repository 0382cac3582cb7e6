// The dialog helpers against real windows under Wine: message boxes answered
// by button text and by id, their text read back, and a window's edit control
// typed into and read from a helper thread.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/wtest.h"

TEST(message_box_read_and_answered_by_text) {
    std::string text;
    std::vector<std::string> buttons;
    bool found = false, clicked = false;
    wtest::Aside helper([&] {
        HWND box = wtest::WaitForTopWindow("Rig question", 10000);
        found = box != nullptr;
        if (!box) return;
        text = wtest::MessageBoxText(box);
        buttons = wtest::ButtonTexts(box);
        clicked = wtest::ClickButton(box, "No");
    });
    int r = MessageBoxA(nullptr, "Keep the file?\nIt is not saved.", "Rig question", MB_YESNO | MB_ICONQUESTION);
    CHECK(helper.Join(10000));
    CHECK(found);
    CHECK(clicked);
    CHECK_EQ(IDNO, r);
    CHECK_STR("Keep the file?\nIt is not saved.", text);
    CHECK_EQ(std::vector<std::string>({"Yes", "No"}), buttons);
    CHECK(wtest::WaitForWindowGone("Rig question", 5000));
}

TEST(message_box_answered_by_id) {
    const int ids[] = {IDOK, IDCANCEL};
    for (int id : ids) {
        wtest::Aside helper([&] {
            HWND box = wtest::WaitForTopWindow("Rig notice", 10000);
            if (box) wtest::ClickButton(box, id);
        });
        int r = MessageBoxA(nullptr, "Proceed?", "Rig notice", MB_OKCANCEL);
        CHECK(helper.Join(10000));
        CHECK_EQ(id, r);
    }
}

TEST(waiting_for_a_window_that_never_shows_gives_null_after_the_bound) {
    const DWORD start = GetTickCount();
    CHECK(wtest::WaitForTopWindow("No window has this caption", 400) == nullptr);
    CHECK(GetTickCount() - start >= 400);
}

namespace {
const int kEditId = 101;
const int kDoneId = 102;
std::string g_final;

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == kDoneId) {
        char buf[256] = {0};
        GetDlgItemTextA(hwnd, kEditId, buf, sizeof buf);
        g_final = buf;
        DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}
// A visible top-level window of a class of its own, for the helpers to find.
HWND RigWindow(const char* class_name, const char* caption, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);
    return CreateWindowA(class_name, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 150, nullptr, nullptr,
                         wc.hInstance, nullptr);
}
}  // namespace

// A thread that has taken no message for five seconds counts as hung until
// it takes one: a dialog's thread is so for a moment when its loop starts
// after a long call. The helpers must still see the window's texts then.
TEST(a_window_whose_thread_counts_as_hung_is_found_and_its_texts_read) {
    HWND w = RigWindow("RigBusy", "Rig busy", DefWindowProcA);
    REQUIRE(w != nullptr);
    const HINSTANCE self = GetModuleHandleA(nullptr);
    CreateWindowA("STATIC", "Busy text", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, w, nullptr, self, nullptr);
    CreateWindowA("BUTTON", "&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 80, 24, w, nullptr, self,
                  nullptr);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(5600);
    HWND found = nullptr;
    std::vector<std::string> buttons;
    std::string text;
    wtest::Aside helper([&] {
        found = wtest::WaitForTopWindow("Rig busy", 3000);
        buttons = wtest::ButtonTexts(found);
        for (HWND c : wtest::Children(found))
            if (wtest::ClassOf(c) == "Static") text = wtest::WindowText(c);
    });
    // Joined without taking messages: the thread stays hung all along.
    CHECK(helper.Join(10000));
    CHECK(found == w);
    CHECK_EQ(std::vector<std::string>({"Go"}), buttons);
    CHECK_STR("Busy text", text);
    DestroyWindow(w);
}

TEST(edit_control_typed_into_and_read) {
    HWND form = RigWindow("RigForm", "Rig form", FormProc);
    REQUIRE(form != nullptr);
    const HINSTANCE self = GetModuleHandleA(nullptr);
    CreateWindowA("EDIT", "first", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, form,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), self, nullptr);
    CreateWindowA("BUTTON", "&Done", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 80, 24, form,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDoneId)), self, nullptr);
    std::string before, after;
    wtest::Aside helper([&] {
        HWND w = wtest::WaitForTopWindow("Rig form", 10000);
        if (!w) return;
        before = wtest::ControlText(w, kEditId);
        wtest::SetControlText(w, kEditId, "typed by the helper");
        after = wtest::ControlText(w, kEditId);
        wtest::ClickButton(w, "Done");
    });
    // The form's own loop, bounded in case the helper never answers.
    const DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < 15000) {
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        } else {
            Sleep(10);
        }
    }
    CHECK(helper.Join(10000));
    if (IsWindow(form)) DestroyWindow(form);
    CHECK_STR("first", before);
    CHECK_STR("typed by the helper", after);
    CHECK_STR("typed by the helper", g_final);
}

WTEST_MAIN()
