// Runs the real Glimmo.exe against a window of known colour blocks that this
// program puts in front, and writes what the printed page must show for the
// page checker (check_page.py): the printer's metrics, the layout rectangle
// the case must print in (worked out by hand for the suite's PDF printer),
// and where the blocks are.
//
// One case per run, chosen by the test-name filter; the result file comes
// from GLIMMO_RESULT, the program from GLIMMO_EXE (Windows paths).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "snapshot/glimmo.h"
#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

// AnswerDialog finds the other process's dialog by this text and later waits for it to vanish. The
// search compares captions exactly, so a single changed character would make it time out.
const char* const kCaption = "Glimmo - Versione beta.";
const char* const kWindowClass = "GlimmoTestBlocks";
// Two columns and two rows of these give a client area of 480 x 320. The page plans below are
// computed from that size, so changing a block means recomputing them.
const int kBlockW = 240, kBlockH = 160;
// Red, green / blue, yellow: top-left, top-right, bottom-left, bottom-right.
const COLORREF kBlocks[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

// Paints the four blocks edge to edge from the client area's top left corner, so that every client
// pixel has a known colour while the window keeps its created size.
LRESULT CALLBACK BlocksProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    for (int i = 0; i < 4; ++i) {
      // The index runs row by row: i % 2 is the column and i / 2 the row. For i = 2 this gives
      // column 0, row 1, so the rectangle (0, 160, 240, 320), painted blue.
      RECT r = {(i % 2) * kBlockW, (i / 2) * kBlockH, (i % 2 + 1) * kBlockW, (i / 2 + 1) * kBlockH};
      HBRUSH b = CreateSolidBrush(kBlocks[i]);
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(wnd, &ps);
    return 0;
  }
  // A nonzero answer says the background is already erased. The blocks cover the whole client
  // area, so nothing needs clearing first.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(wnd, msg, wp, lp);
}

// Handles this thread's messages for about `ms` milliseconds. The body runs at least once, and the
// unsigned tick difference stays right when the counter wraps.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // Sleeps until new input arrives or 20 ms pass. Messages that were already looked at do not
    // wake it, which is why the queue is drained first.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

// Creates the block window, brings it forward and returns it. It belongs to the calling thread, so
// it repaints only while that thread takes messages, in Pump or in RunGlimmo's wait.
HWND ShowBlocks() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = BlocksProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kWindowClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  RECT want = {0, 0, 2 * kBlockW, 2 * kBlockH};
  // Grows the wanted client rectangle to the outer window size. Left and top become negative,
  // hence the subtractions below: with 4 pixel borders and a 19 pixel caption, 480 x 320 becomes
  // 488 x 347.
  AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
  HWND w = CreateWindowExA(0, kWindowClass, "Blocchi di prova", WS_OVERLAPPEDWINDOW, 90, 70,
                           want.right - want.left, want.bottom - want.top, nullptr, nullptr,
                           wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNORMAL);
  UpdateWindow(w);
  SetForegroundWindow(w);
  // Activation and painting need messages handled, so the window gets 700 ms to settle before a
  // caller starts the program that captures it.
  Pump(700);
  return w;
}

// Puts the registry back to "no options stored". The child goes first because RegDeleteKeyA
// refuses a key that still has subkeys. Results are ignored, as the keys may simply not exist.
void DeleteStore() {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Glimmo");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby");
}

// Starts Glimmo.exe with the given tail and waits for it, pumping our window's
// messages meanwhile; its exit code, or -1.
int RunGlimmo(const std::string& tail, DWORD timeout_ms) {
  std::string exe = wtest::Env("GLIMMO_EXE");
  // The path is quoted so that spaces in it do not split it. An empty tail adds nothing, not even
  // a space, which gives the run without arguments that direct mode needs.
  std::string line = "\"" + exe + "\"" + (tail.empty() ? "" : " " + tail);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  const DWORD start = GetTickCount();
  // Only the end of the process yields WAIT_OBJECT_0. A new message gives the next value and 50 ms
  // of quiet gives a timeout; both enter the body, so the deadline is checked even when no
  // messages come.
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // A program that overruns is ended with exit code 1, so the callers' check for 0 fails. The
    // wait after it lets the process really end before its exit code is read.
    if (GetTickCount() - start > timeout_ms) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

// What a case must print on the suite's PDF printer, A4 at 300 dots per inch
// (2479 x 3508 printable pixels, 8 x 11 whole inches): the snapshot's size
// and the layout rectangle for it.
struct PagePlan {
  // Snapshot sizes are in screen pixels, the layout in printer pixels with its origin at the top
  // left of the printable area. Right and bottom are exclusive, as usual for a RECT.
  DWORD snapshot_width, snapshot_height;
  RECT layout;
};
// The whole window: the 480 x 320 client area, borders of 4 pixels and a
// caption of 19. 488 / 8 inches is not less than 347 / 11, so the width
// fills the page: 2479 x 347 / 488 = 1762 pixels high.
const PagePlan kWholeWindowFitted = {488, 347, {0, 0, 2479, 1762}};
// Centred: (3508 - 1762) / 2 = 873 from the top.
const PagePlan kWholeWindowFittedCentred = {488, 347, {0, 873, 2479, 2635}};
// The client area alone: 2479 x 320 / 480 = 1652 high, (3508 - 1652) / 2 = 928
// from the top.
const PagePlan kClientFittedCentred = {480, 320, {0, 928, 2479, 2580}};

// Writes what the page checker needs for one printed snapshot.
void WriteExpectation(const std::string& pdf, HWND w, bool entire, const PagePlan& plan) {
  // The structure must start zeroed: PD_RETURNDEFAULT gives the default printer's settings without
  // showing a dialog, and it requires both global handles to be null on entry.
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  CHECK(PrintDlgA(&pd));
  REQUIRE(pd.hDC != nullptr);
  RECT frame, client, screen;
  GetWindowRect(w, &frame);
  GetClientRect(w, &client);
  // Treats the client rectangle as two points and moves them to screen coordinates, the system
  // GetWindowRect already uses. Only then can it be intersected with the screen and compared with
  // the frame.
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(GetDesktopWindow(), &screen);
  RECT shot;
  // Only what lies on the screen counts as snapshot. If the desktop were too small for the window,
  // the clipped size would differ from the plan and the size checks below would report it.
  IntersectRect(&shot, entire ? &frame : &client, &screen);
  const DWORD sw = shot.right - shot.left, sh = shot.bottom - shot.top;
  // The plan holds for this printer and this window only.
  CHECK_EQ(2479, GetDeviceCaps(pd.hDC, HORZRES));
  // The layouts were worked out for exactly these metrics. With another page height the centred
  // offset would change too: 873 comes from (3508 - 1762) / 2.
  CHECK_EQ(3508, GetDeviceCaps(pd.hDC, VERTRES));
  CHECK_EQ(300, GetDeviceCaps(pd.hDC, LOGPIXELSX));
  CHECK_EQ(300, GetDeviceCaps(pd.hDC, LOGPIXELSY));
  CHECK_EQ(plan.snapshot_width, sw);
  CHECK_EQ(plan.snapshot_height, sh);
  const RECT& layout = plan.layout;
  FILE* f = std::fopen(wtest::Env("GLIMMO_RESULT").c_str(), "w");
  REQUIRE(f != nullptr);
  std::fprintf(f, "pdf %s\n", pdf.c_str());
  std::fprintf(f, "page %d %d %d %d %d %d %d %d\n", GetDeviceCaps(pd.hDC, HORZRES),
               GetDeviceCaps(pd.hDC, VERTRES), GetDeviceCaps(pd.hDC, LOGPIXELSX),
               GetDeviceCaps(pd.hDC, LOGPIXELSY), GetDeviceCaps(pd.hDC, PHYSICALOFFSETX),
               GetDeviceCaps(pd.hDC, PHYSICALOFFSETY), GetDeviceCaps(pd.hDC, PHYSICALWIDTH),
               GetDeviceCaps(pd.hDC, PHYSICALHEIGHT));
  // From here on the size is the measured one, while the layout line carries the figures worked
  // out by hand.
  std::fprintf(f, "snapshot %lu %lu\n", sw, sh);
  std::fprintf(f, "layout %ld %ld %ld %ld\n", layout.left, layout.top, layout.right, layout.bottom);
  // The client area's place in the snapshot, and the frame's presence.
  std::fprintf(f, "client %ld %ld\n", client.left - shot.left, client.top - shot.top);
  // Tells a whole-window snapshot from one of the client area alone; `entire` also chose the
  // rectangle measured above.
  std::fprintf(f, "frame %d\n", entire ? 1 : 0);
  // Block rectangles are relative to the client area, not to the snapshot. The "client" line gives
  // the offset between them: 4 and 23 for the whole window (border, then border plus caption), 0
  // and 0 for the client area alone.
  for (int i = 0; i < 4; ++i)
    std::fprintf(f, "block %d %d %d %d %d %d %d\n", (i % 2) * kBlockW, (i / 2) * kBlockH,
                 (i % 2 + 1) * kBlockW, (i / 2 + 1) * kBlockH, GetRValue(kBlocks[i]),
                 GetGValue(kBlocks[i]), GetBValue(kBlocks[i]));
  std::fclose(f);
  // The device context and both global blocks came from PrintDlgA and belong to the caller, so
  // they are released here.
  DeleteDC(pd.hDC);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

// Reads one stored option as text, with its registry type and its size in bytes. The two failure
// texts can never equal an expected "0" or "1", so a missing key or value shows up in the
// comparison itself.
std::string RegText(const char* name, DWORD* type, DWORD* size) {
  HKEY key;
  *type = 0;
  *size = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Glimmo", 0, KEY_READ, &key))
    return "(no key)";
  // The buffer is zeroed and one byte is held back from the query, so the text is terminated even
  // if the stored value is not. A value longer than 63 bytes fails and reads as "(no value)".
  char buf[64] = {0};
  *size = sizeof buf - 1;
  LONG r = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buf), size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? std::string(buf) : "(no value)";
}

// Tells whether the key can be opened for reading; any failure to open counts as absent.
bool KeyExists(const char* path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The Ok/Cancel helper: waits for the options dialog of the other process,
// checks what it shows, then answers it.
struct DialogFacts {
  // The check states start at -1, which is neither BST_UNCHECKED (0) nor BST_CHECKED (1), so a
  // state that was never read cannot pass for a real one. After Cancel, center_after keeps its -1.
  bool found = false;
  std::string fit_text, center_text, entire_text, ok_text, cancel_text, setup_text, printer;
  LRESULT fit = -1, center = -1, entire = -1, center_after = -1;
};

// Runs on the helper thread while the main thread sits in RunGlimmo. It only collects facts;
// CheckDialogFacts judges them on the main thread once the helper has been joined.
void AnswerDialog(DialogFacts* facts, bool ok, HWND blocks) {
  // The false widens the search to windows of other processes, since the dialog belongs to
  // Glimmo.exe. Without it the default would look only at this test's own windows.
  HWND d = wtest::WaitForTopWindow(kCaption, 20000, false);
  if (!d) return;
  facts->found = true;
  // A dialog can be visible slightly before it has finished filling its controls, so the readings
  // start a little later.
  Sleep(300);
  facts->ok_text = wtest::ControlText(d, IDOK);
  facts->cancel_text = wtest::ControlText(d, IDCANCEL);
  facts->setup_text = wtest::ControlText(d, IDC_PRINT_SETUP);
  facts->fit_text = wtest::ControlText(d, IDC_FIT_TO_PAGE);
  facts->center_text = wtest::ControlText(d, IDC_CENTER);
  facts->entire_text = wtest::ControlText(d, IDC_ENTIRE_WINDOW);
  facts->printer = wtest::ControlText(d, IDC_PRINTER_NAME);
  DWORD_PTR state = 0;
  // Check states are asked with a bounded send, so a dialog that stops answering cannot hold the
  // helper for more than two seconds a question.
  SendMessageTimeoutA(GetDlgItem(d, IDC_FIT_TO_PAGE), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  facts->fit = static_cast<LRESULT>(state);
  SendMessageTimeoutA(GetDlgItem(d, IDC_CENTER), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  facts->center = static_cast<LRESULT>(state);
  SendMessageTimeoutA(GetDlgItem(d, IDC_ENTIRE_WINDOW), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  facts->entire = static_cast<LRESULT>(state);
  if (ok) {
    // Uncheck "Centra nella pagina" as a click would, then press "&Ok".
    SendMessageTimeoutA(GetDlgItem(d, IDC_CENTER), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    // Reads the state back to show that the click toggled the box: it was BST_CHECKED (1) and the
    // caller expects BST_UNCHECKED (0).
    SendMessageTimeoutA(GetDlgItem(d, IDC_CENTER), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    facts->center_after = static_cast<LRESULT>(state);
    // The press is posted, not sent, so the helper goes straight on to wait for the dialog to
    // close.
    wtest::ClickButton(d, IDOK);
  } else {
    wtest::ClickButton(d, IDCANCEL);
  }
  // The dialog must be gone before the blocks are brought forward, or it could still hold the
  // front itself.
  wtest::WaitForWindowGone(kCaption, 10000, false);
  // The window to snapshot comes back to the front during the program's pause.
  SetForegroundWindow(blocks);
}

// Compares the readings with the Italian captions and the starting state. Both callers empty the
// store first, so three checked boxes are the defaults.
void CheckDialogFacts(const DialogFacts& f) {
  // Comes first because without a dialog all the other fields hold only their initial values.
  REQUIRE(f.found);
  CHECK_STR("&Ok", f.ok_text.c_str());
  CHECK_STR("&Annulla", f.cancel_text.c_str());
  CHECK_STR("Imposta &stampante", f.setup_text.c_str());
  CHECK_STR("Adatta alla pagina", f.fit_text.c_str());
  CHECK_STR("Centra nella pagina", f.center_text.c_str());
  CHECK_STR("Finestra intera", f.entire_text.c_str());
  CHECK_STR(wtest::PrinterA().c_str(), f.printer.c_str());
  CHECK_EQ(BST_CHECKED, f.fit);
  CHECK_EQ(BST_CHECKED, f.center);
  CHECK_EQ(BST_CHECKED, f.entire);
}

}  // namespace

// With no stored options and no arguments, the defaults must apply: whole window, fitted and
// centred, so a layout of (0, 873, 2479, 2635).
TEST(direct_mode_prints_the_whole_window_fitted_and_centred) {
  DeleteStore();
  HWND w = ShowBlocks();
  // Direct mode captures the window in front, so the run would prove nothing if the blocks had not
  // got there.
  REQUIRE(GetForegroundWindow() == w);
  // The listing is taken before the run; the new PDF is recognised by its absence from it.
  auto before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  CHECK_EQ(0, RunGlimmo("", 60000));
  std::string pdf = wtest::WaitForNewPdf(wtest::PdfFolderA(), before, 90000);
  REQUIRE(!pdf.empty());
  // The window must still exist here, as its position and size are measured from it. It is
  // destroyed only afterwards.
  WriteExpectation(pdf, w, true, kWholeWindowFittedCentred);
  DestroyWindow(w);
}

TEST(direct_mode_without_entire_window_leaves_the_frame_out) {
  DeleteStore();
  HKEY key;
  REQUIRE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Glimmo", 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS);
  // Only this option is stored; the other two stay absent and must still default to on, as the
  // fitted and centred plan expects. The size of 2 counts the digit and its terminating zero.
  RegSetValueExA(key, "EntireWindow", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2);
  RegCloseKey(key);
  HWND w = ShowBlocks();
  auto before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  CHECK_EQ(0, RunGlimmo("", 60000));
  std::string pdf = wtest::WaitForNewPdf(wtest::PdfFolderA(), before, 90000);
  REQUIRE(!pdf.empty());
  WriteExpectation(pdf, w, false, kClientFittedCentred);
  DestroyWindow(w);
  DeleteStore();
}

TEST(interactive_ok_stores_the_options_volatile_and_prints_at_the_top_left) {
  DeleteStore();
  HWND w = ShowBlocks();
  auto before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  DialogFacts facts;
  {
    // The helper must be running before the program starts, because RunGlimmo does not return
    // until the dialog has been answered or the time is up.
    wtest::Aside answer([&] { AnswerDialog(&facts, true, w); });
    CHECK_EQ(0, RunGlimmo("/opzioni", 90000));
    // Once the helper has finished, `facts` is no longer being written and can be read below
    // without a lock.
    CHECK(answer.Join(15000));
  }
  CheckDialogFacts(facts);
  CHECK_EQ(BST_UNCHECKED, facts.center_after);
  DWORD type, size;
  // The untouched options must be written as well as the changed one: fit and entire window stay
  // "1", while the box clicked off becomes "0".
  CHECK_STR("1", RegText("FitToPage", &type, &size).c_str());
  CHECK_EQ(static_cast<DWORD>(REG_SZ), type);
  // One digit plus the terminating zero, so the terminator must have been stored too.
  CHECK_EQ(2u, size);
  CHECK_STR("0", RegText("Center", &type, &size).c_str());
  CHECK_EQ(static_cast<DWORD>(REG_SZ), type);
  CHECK_EQ(2u, size);
  CHECK_STR("1", RegText("EntireWindow", &type, &size).c_str());
  CHECK_EQ(2u, size);
  // A volatile key takes no lasting child: the platform refuses one.
  HKEY probe = nullptr;
  DWORD disposition = 0;
  LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Glimmo\\Durevole", 0,
                           nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe,
                           &disposition);
  CHECK_EQ(static_cast<LONG>(ERROR_CHILD_MUST_BE_VOLATILE), r);
  // Should the probe key have been created after all, it is removed again; left in place it would
  // keep DeleteStore from deleting its parent.
  if (r == ERROR_SUCCESS) {
    RegCloseKey(probe);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Glimmo\\Durevole");
  }
  r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Durevole", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe, &disposition);
  // The missing parent was created volatile as well.
  CHECK_EQ(static_cast<LONG>(ERROR_CHILD_MUST_BE_VOLATILE), r);
  if (r == ERROR_SUCCESS) {
    RegCloseKey(probe);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Ostrova Quenby\\Durevole");
  }
  std::string pdf = wtest::WaitForNewPdf(wtest::PdfFolderA(), before, 90000);
  REQUIRE(!pdf.empty());
  // Fitting is still on but centring is off, so the image keeps its 1762 pixel height and starts
  // at the top: (0, 0, 2479, 1762) instead of 873 lower.
  WriteExpectation(pdf, w, true, kWholeWindowFitted);
  DestroyWindow(w);
  DeleteStore();
}

TEST(interactive_cancel_prints_nothing_and_writes_nothing) {
  DeleteStore();
  HWND w = ShowBlocks();
  auto before = wtest::FilesIn(wtest::PdfFolderA(), "*.pdf");
  DialogFacts facts;
  {
    wtest::Aside answer([&] { AnswerDialog(&facts, false, w); });
    // An argument other than "/opzioni" must bring up the dialog too, and Cancel must still end
    // with exit code 0.
    CHECK_EQ(0, RunGlimmo("x", 90000));
    CHECK(answer.Join(15000));
  }
  CheckDialogFacts(facts);
  // Asking for the parent covers both levels, since the Glimmo key cannot exist without it.
  CHECK(!KeyExists("Software\\Ostrova Quenby"));
  // Here an empty result is the success: no new PDF may turn up within ten seconds.
  CHECK(wtest::WaitForNewPdf(wtest::PdfFolderA(), before, 10000).empty());
  FILE* f = std::fopen(wtest::Env("GLIMMO_RESULT").c_str(), "w");
  if (f) {
    // This case has no page to describe, so the result holds this one word in place of the "pdf",
    // "page" and "block" lines.
    std::fprintf(f, "none\n");
    std::fclose(f);
  }
  DestroyWindow(w);
}

namespace {

// Reading a dialog template resource.
struct TemplateReader {
  // The read position. Each read moves it on, so the fields must be taken in exactly the order in
  // which the template stores them.
  const BYTE* p;
  WORD Word() {
    WORD w;
    std::memcpy(&w, p, 2);
    p += 2;
    return w;
  }
  DWORD Dword() {
    DWORD d;
    // Copied bytewise because the position is not always a multiple of 4 when a DWORD is due.
    std::memcpy(&d, p, 4);
    p += 4;
    return d;
  }
  // A name or ordinal: "#n" for an ordinal, else the text (ASCII only here).
  std::string NameOrOrdinal() {
    WORD first = Word();
    // 0xFFFF announces an ordinal in the next word: 0xFFFF, 0x0080 becomes "#128", the button
    // class. A first word of 0 is an empty text and takes up just that word.
    if (first == 0xFFFF) return "#" + std::to_string(Word());
    std::string s;
    for (WORD c = first; c; c = Word()) s += static_cast<char>(c);
    return s;
  }
  // Moves on to the next multiple of 4, counted from the template's start: offset 26 becomes 28,
  // and 28 stays as it is.
  void AlignDword(const BYTE* base) {
    while ((p - base) % 4) ++p;
  }
};

struct ItemWanted {
  int id;
  const char* cls;
  const char* text;
  short x, y, cx, cy;
  // Style bits that must all be present; further bits are tolerated, except in the control kind,
  // which the test compares exactly.
  DWORD must_have;
  bool tab_stop, group;
};

}  // namespace

TEST(resources_give_the_options_dialog_and_the_icon_as_built) {
  // Loaded as data, the program is only mapped for its resources and none of its code runs.
  HMODULE exe = LoadLibraryExA(wtest::Env("GLIMMO_EXE").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  REQUIRE(exe != nullptr);
  // The language is named explicitly, so the test asks for the Italian dialog whatever the
  // system's own language is.
  HRSRC res = FindResourceExA(exe, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(IDD_OPTIONS),
                              MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN));
  REQUIRE(res != nullptr);
  CHECK(FindResourceA(exe, MAKEINTRESOURCEA(IDI_GLIMMO), reinterpret_cast<LPCSTR>(RT_GROUP_ICON)) != nullptr);
  // The pointer leads into the mapped module and needs no release of its own, but it is valid only
  // until FreeLibrary.
  const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(exe, res)));
  REQUIRE(base != nullptr);
  TemplateReader r{base};
  const DWORD style = r.Dword();
  r.Dword();  // extended style
  const WORD count = r.Word();
  // Declarators are evaluated from left to right, so x is read before y. Passing both reads as
  // arguments of one call would not guarantee that order.
  const short x = static_cast<short>(r.Word()), y = static_cast<short>(r.Word());
  const short cx = static_cast<short>(r.Word()), cy = static_cast<short>(r.Word());
  const DWORD frame = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  CHECK_EQ(frame, style & frame);
  CHECK_EQ(0, x);
  CHECK_EQ(0, y);
  CHECK_EQ(303, cx);
  CHECK_EQ(119, cy);
  CHECK_EQ(8, count);
  CHECK_STR("", r.NameOrOrdinal().c_str());  // no menu
  CHECK_STR("", r.NameOrOrdinal().c_str());  // the standard dialog class
  CHECK_STR("Glimmo - Versione beta.", r.NameOrOrdinal().c_str());
  // The point size and typeface follow the title only because DS_SETFONT is set in the style
  // checked above.
  CHECK_EQ(8, r.Word());
  CHECK_STR("MS Sans Serif", r.NameOrOrdinal().c_str());
  const ItemWanted items[8] = {
      {1, "#128", "&Ok", 230, 11, 66, 16, BS_DEFPUSHBUTTON, true, false},
      {2, "#128", "&Annulla", 230, 32, 66, 16, BS_PUSHBUTTON, true, false},
      {3, "#128", "Imposta &stampante", 230, 70, 66, 16, BS_MULTILINE | BS_VCENTER, true, false},
      {1000, "#128", "Adatta alla pagina", 9, 17, 76, 10, BS_AUTOCHECKBOX | BS_FLAT, true, false},
      {1001, "#128", "Centra nella pagina", 9, 34, 80, 10, BS_AUTOCHECKBOX | BS_FLAT, true, false},
      {1002, "#130", "Stampante", 35, 75, 174, 9, SS_CENTERIMAGE, false, true},
      {0xFFFF, "#130", "#107", 7, 70, 20, 20, SS_ICON, false, false},
      {1003, "#128", "Finestra intera", 9, 50, 80, 10, BS_AUTOCHECKBOX | BS_FLAT, true, false},
  };
  // Also bounded by the template's own count, so a shorter template is not read past its last
  // item.
  for (int i = 0; i < 8 && i < count; ++i) {
    const ItemWanted& want = items[i];
    // Each item starts on a DWORD boundary, while the texts before it can end on any even offset.
    r.AlignDword(base);
    const DWORD item_style = r.Dword();
    r.Dword();
    const short ix = static_cast<short>(r.Word()), iy = static_cast<short>(r.Word());
    const short icx = static_cast<short>(r.Word()), icy = static_cast<short>(r.Word());
    const WORD id = r.Word();
    const std::string cls = r.NameOrOrdinal();
    const std::string text = r.NameOrOrdinal();
    const WORD extra = r.Word();
    r.p += extra;
    CHECK_EQ(want.id, static_cast<int>(id));
    CHECK_STR(want.cls, cls.c_str());
    CHECK_STR(want.text, text.c_str());
    CHECK_EQ(want.x, ix);
    CHECK_EQ(want.y, iy);
    CHECK_EQ(want.cx, icx);
    CHECK_EQ(want.cy, icy);
    // Button kinds and static kinds are the low bits, compared whole.
    const DWORD kind = std::string(want.cls) == "#128" ? (item_style & 0x0F) : (item_style & 0x1F);
    // A kind is a number, not a set of bits, so the mask test below is not enough: BS_GROUPBOX (7)
    // contains all bits of BS_AUTOCHECKBOX (3), and BS_PUSHBUTTON (0) would match anything.
    CHECK_EQ(want.must_have & (std::string(want.cls) == "#128" ? 0x0Fu : 0x1Fu), kind);
    CHECK_EQ(want.must_have, item_style & want.must_have);
    CHECK_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE), item_style & (WS_CHILD | WS_VISIBLE));
    CHECK_EQ(want.tab_stop, (item_style & WS_TABSTOP) != 0);
    CHECK_EQ(want.group, (item_style & WS_GROUP) != 0);
  }
  FreeLibrary(exe);
  FILE* f = std::fopen(wtest::Env("GLIMMO_RESULT").c_str(), "w");
  if (f) {
    std::fprintf(f, "none\n");
    std::fclose(f);
  }
}

WTEST_MAIN()
