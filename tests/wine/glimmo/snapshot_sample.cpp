// The main job's snapshot: opens a sample window of its own, brings it to the
// front, runs Glimmo.exe in direct mode (no command line) and prints the name
// of the PDF that the default printer wrote, as "PDF <name>".
//   glimmo_snapshot_sample.exe GLIMMO_EXE PDF_FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/wine/harness/host_util.h"

namespace {

// Paints five vertical colour bands and a line of white text, all placed by the current client
// size.
LRESULT CALLBACK SampleProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client;
    GetClientRect(wnd, &client);
    const COLORREF bands[] = {RGB(230, 57, 70), RGB(241, 196, 15), RGB(46, 204, 113),
                              RGB(52, 152, 219), RGB(155, 89, 182)};
    const int n = sizeof bands / sizeof bands[0];
    for (int i = 0; i < n; ++i) {
      // Each band's right edge uses the same formula as the next one's left, so rounding leaves no
      // gap: at a width of 632 the first ends at 126 and the second starts there.
      RECT r = {client.right * i / n, 0, client.right * (i + 1) / n, client.bottom};
      HBRUSH b = CreateSolidBrush(bands[i]);
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const char text[] = "Glimmo: istantanea della finestra in primo piano";
    TextOutA(dc, 20, client.bottom / 2, text, sizeof text - 1);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

// Handles messages for about `ms` milliseconds. With 0 it still empties the queue once and may
// wait up to 20 ms.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: glimmo_snapshot_sample GLIMMO_EXE PDF_FOLDER\n");
    return 2;
  }
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SampleProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GlimmoSample";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "Finestra di esempio", WS_OVERLAPPEDWINDOW, 60, 60,
                           640, 400, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNORMAL);
  UpdateWindow(w);
  SetForegroundWindow(w);
  Pump(700);
  // Taken before the program starts, so that the PDF it causes can be told from older ones.
  const std::set<std::string> before = wtest::FilesIn(argv[2], "*.pdf");

  std::string line = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(argv[1], &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("could not start %s\n", argv[1]);
    return 1;
  }
  const DWORD start = GetTickCount();
  // The window must go on answering while the other process captures it, so messages are handled
  // until that process ends or 60 s have passed.
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
    Pump(0);
    if (GetTickCount() - start > 60000) {
      TerminateProcess(pi.hProcess, 1);
      break;
    }
  }
  // Starts as a failure, so an exit code that cannot be read does not count as success.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::printf("Glimmo.exe ended with exit code %lu\n", code);
  std::string pdf = wtest::WaitForNewPdf(argv[2], before, 90000);
  DestroyWindow(w);
  if (pdf.empty()) {
    std::printf("no PDF appeared in %s\n", argv[2]);
    return 1;
  }
  // Cuts off the folder. Without a backslash the search gives npos, and npos + 1 wraps to 0, which
  // keeps the whole name.
  std::printf("PDF %s\n", pdf.substr(pdf.find_last_of('\\') + 1).c_str());
  // Success needs both a PDF and a clean exit; the name is printed even when the exit code was not
  // 0.
  return code == 0 ? 0 : 1;
}
