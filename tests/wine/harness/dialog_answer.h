// Answering the dialogs and message boxes a host test provokes.
//
// The code under test shows a modal window on the test's main thread; the
// test answers it from a helper thread:
//
//   wtest::Aside answer([] {
//       HWND box = wtest::WaitForTopWindow("Page Setup", 5000);
//       if (box) wtest::ClickButton(box, "OK");
//   });
//   int r = CallTheExport();
//   answer.Join(5000);
//
// Every wait is bounded; nothing here blocks for longer than the timeout given.
#pragma once

#include <windows.h>
#include <dlgs.h>

#include <string>
#include <vector>

namespace wtest {

// Runs a function on a helper thread (the win32 thread model has no std::thread).
class Aside {
public:
    template <typename Fn>
    explicit Aside(Fn fn) : fn_(new Holder<Fn>(fn)) {
        thread_ = CreateThread(nullptr, 0, &Aside::Start, fn_, 0, nullptr);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
    ~Aside() {
        // A helper still running after this long is stuck; leave it rather than hang.
        if (thread_ && !Join(10000)) return;
        delete fn_;
    }
    // True when the helper finished within the timeout.
    bool Join(DWORD timeoutMs) {
        if (!thread_) return true;
        if (WaitForSingleObject(thread_, timeoutMs) != WAIT_OBJECT_0) return false;
        CloseHandle(thread_);
        thread_ = nullptr;
        return true;
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void Run() = 0;
    };
    template <typename Fn>
    struct Holder : Base {
        explicit Holder(Fn f) : fn(f) {}
        void Run() override { fn(); }
        Fn fn;
    };
    static DWORD WINAPI Start(LPVOID p) {
        try {
            static_cast<Base*>(p)->Run();
        } catch (...) {
        }
        return 0;
    }
    Base* fn_;
    HANDLE thread_ = nullptr;
};

// Sends to a control the helper means to reach, waiting at most two seconds
// for its thread (which may be just starting its dialog loop).
inline bool SendBounded(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result) {
    return SendMessageTimeoutA(hwnd, msg, wp, lp, SMTO_NORMAL, 2000, result) != 0;
}

// Text of any window. Asked with a send that does not wait on a thread the
// system counts as hung (no message taken for five seconds: a frozen program,
// or a dialog's thread for a moment as its loop starts after a long call);
// then the text the system keeps for the window, which captions, buttons and
// static texts always have.
inline std::string WindowText(HWND hwnd) {
    if (!hwnd) return std::string();
    DWORD_PTR len = 0;
    if (SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len)) {
        std::vector<char> buf(static_cast<size_t>(len) + 2, '\0');
        DWORD_PTR got = 0;
        if (SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                                SMTO_ABORTIFHUNG, 2000, &got))
            return std::string(buf.data());
    }
    WCHAR wide[1024] = {0};
    const int n = InternalGetWindowText(hwnd, wide, 1024);
    if (n <= 0) return std::string();
    char narrow[4096] = {0};
    WideCharToMultiByte(CP_ACP, 0, wide, n, narrow, sizeof narrow - 1, nullptr, nullptr);
    return narrow;
}

inline std::string ClassOf(HWND hwnd) {
    char buf[256] = {0};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

// A button's text without its mnemonic ampersands ("&Yes" -> "Yes").
inline std::string WithoutMnemonics(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

namespace detail {
struct TopSearch {
    std::string caption;
    bool ownProcessOnly;
    HWND found;
};
inline BOOL CALLBACK TopProc(HWND hwnd, LPARAM lp) {
    TopSearch* s = reinterpret_cast<TopSearch*>(lp);
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (s->ownProcessOnly) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != GetCurrentProcessId()) return TRUE;
    }
    if (WindowText(hwnd) == s->caption) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
struct ChildList {
    std::vector<HWND> all;
};
inline BOOL CALLBACK ChildProc(HWND hwnd, LPARAM lp) {
    reinterpret_cast<ChildList*>(lp)->all.push_back(hwnd);
    return TRUE;
}
}  // namespace detail

// The visible top-level window whose caption is exactly `caption`, or null.
inline HWND FindTopWindow(const std::string& caption, bool ownProcessOnly = true) {
    detail::TopSearch s{caption, ownProcessOnly, nullptr};
    EnumWindows(&detail::TopProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Polls for that window until it shows or `timeoutMs` passes (then null).
inline HWND WaitForTopWindow(const std::string& caption, DWORD timeoutMs, bool ownProcessOnly = true) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND h = FindTopWindow(caption, ownProcessOnly)) return h;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

// True when no window of that caption is left within the timeout.
inline bool WaitForWindowGone(const std::string& caption, DWORD timeoutMs, bool ownProcessOnly = true) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (!FindTopWindow(caption, ownProcessOnly)) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
}

// All descendants of a window, in z-order.
inline std::vector<HWND> Children(HWND parent) {
    detail::ChildList list;
    if (parent) EnumChildWindows(parent, &detail::ChildProc, reinterpret_cast<LPARAM>(&list));
    return list.all;
}

inline HWND ControlById(HWND dialog, int id) { return dialog ? GetDlgItem(dialog, id) : nullptr; }

inline std::string ControlText(HWND dialog, int id) { return WindowText(ControlById(dialog, id)); }

// The first button whose text, mnemonics aside, equals `text`.
inline HWND ButtonByText(HWND dialog, const std::string& text) {
    const std::string want = WithoutMnemonics(text);
    for (HWND c : Children(dialog)) {
        if (lstrcmpiA(ClassOf(c).c_str(), "Button") != 0) continue;
        if (WithoutMnemonics(WindowText(c)) == want) return c;
    }
    return nullptr;
}

// Presses a button as the dialog would see it: WM_COMMAND/BN_CLICKED posted to
// its parent, so the helper thread does not wait on the dialog's thread.
inline bool ClickButtonHwnd(HWND button) {
    if (!button) return false;
    HWND parent = GetParent(button);
    if (!parent) return false;
    const int id = GetDlgCtrlID(button);
    return PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
}
inline bool ClickButton(HWND dialog, const std::string& text) { return ClickButtonHwnd(ButtonByText(dialog, text)); }
inline bool ClickButton(HWND dialog, int id) {
    if (!dialog) return false;
    HWND b = GetDlgItem(dialog, id);
    if (b) return ClickButtonHwnd(b);
    // Message boxes and dialogs also take the plain command for IDOK/IDCANCEL.
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) != 0;
}

// Types a text into an edit control of a dialog.
inline bool SetControlText(HWND dialog, int id, const std::string& text) {
    HWND c = ControlById(dialog, id);
    if (!c) return false;
    DWORD_PTR r = 0;
    return SendBounded(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &r);
}

// True when a check box or radio button of a dialog is checked.
inline bool IsChecked(HWND dialog, int id) {
    DWORD_PTR state = 0;
    HWND c = ControlById(dialog, id);
    return c && SendBounded(c, BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

// The system's page-setup dialog (its caption differs between systems:
// "Page Setup", "Setup Page"), or null after the timeout.
inline HWND WaitForPageSetupDialog(DWORD timeoutMs, bool ownProcessOnly = true) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND dialog = FindTopWindow("Page Setup", ownProcessOnly);
        if (!dialog) dialog = FindTopWindow("Setup Page", ownProcessOnly);
        if (dialog || GetTickCount() - start >= timeoutMs) return dialog;
        Sleep(50);
    }
}

// What the page-setup dialog shows: its four margin fields (texts in the
// dialog's own unit) and which orientation is checked.
struct PageSetupFields {
    bool found = false;
    std::string left, top, right, bottom;
    bool landscape = false;
    bool portrait = false;
};

inline PageSetupFields ReadPageSetupFields(HWND dialog) {
    PageSetupFields f;
    f.found = dialog != nullptr;
    f.left = ControlText(dialog, edt4);
    f.top = ControlText(dialog, edt5);
    f.right = ControlText(dialog, edt6);
    f.bottom = ControlText(dialog, edt7);
    f.portrait = IsChecked(dialog, rad1);
    f.landscape = IsChecked(dialog, rad2);
    return f;
}

// The message of a message box: its static control with the message id
// (0xFFFF), else the longest static text in it.
inline std::string MessageBoxText(HWND box) {
    if (!box) return std::string();
    HWND byId = GetDlgItem(box, 0xFFFF);
    if (byId) {
        std::string t = WindowText(byId);
        if (!t.empty()) return t;
    }
    std::string best;
    for (HWND c : Children(box)) {
        if (lstrcmpiA(ClassOf(c).c_str(), "Static") != 0) continue;
        std::string t = WindowText(c);
        if (t.size() > best.size()) best = t;
    }
    return best;
}

// Texts of a message box's buttons, in z-order ("OK", "Cancel", ...).
inline std::vector<std::string> ButtonTexts(HWND dialog) {
    std::vector<std::string> out;
    for (HWND c : Children(dialog))
        if (lstrcmpiA(ClassOf(c).c_str(), "Button") == 0) out.push_back(WithoutMnemonics(WindowText(c)));
    return out;
}

}  // namespace wtest
