// Benchmark of Glimmo's work after its two-second pause, under Wine, for a
// window of each size asked (default 1920 x 1080 and 3840 x 2160): the
// capture, the conversion and the one-page print job (a) through Glimmo's
// own code, (b) as the bare platform calls the run needs (BitBlt, two
// GetDIBits, one StretchDIBits, the document and page calls), and (c) the
// real Glimmo.exe from start to exit less its pause, with its peak memory
// (the process's high-water mark) against that of its floor, glimmo_floor.exe,
// the same work as bare calls that hold only the device-independent copy
// through the print; the two programs take turns. Prints the figures; it is
// not a test and checks nothing beyond each step having worked.
//   glimmo_bench.exe GLIMMO_EXE FLOOR_EXE ROUNDS [WIDTHxHEIGHT ...]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "snapshot/glimmo.h"

namespace {

// The window of the size being measured.
int g_width = 1920, g_height = 1080;

LRESULT CALLBACK PatternProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client;
    GetClientRect(wnd, &client);
    // Tiles of varied colours, so the page is not one flat colour.
    for (int y = 0; y < client.bottom; y += 40)
      for (int x = 0; x < client.right; x += 40) {
        RECT r = {x, y, x + 40, y + 40};
        HBRUSH b = CreateSolidBrush(RGB((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcA(wnd, msg, wp, lp);
}

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER q;
    QueryPerformanceFrequency(&q);
    return q;
  }();
  return (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// (a) What Glimmo.exe does after its pause, through its own functions.
double GlimmoPath(HDC printer, WORD* status) {
  SnapshotOptions = SnapshotFlags{1, 1, 1};
  LARGE_INTEGER t0, t1;
  SnapshotRun run;
  QueryPerformanceCounter(&t0);
  *status = PrintSnapshot(&run, GetForegroundWindow(), printer);
  QueryPerformanceCounter(&t1);
  return Ms(t0, t1);
}

// (b) The bare calls, into a buffer made beforehand.
double BarePath(HWND wnd, HDC printer, std::vector<BYTE>& buffer, int* rows) {
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  HDC wdc = GetWindowDC(wnd);
  HDC mdc = CreateCompatibleDC(wdc);
  HBITMAP bmp = CreateCompatibleBitmap(wdc, g_width, g_height);
  HGDIOBJ old = SelectObject(mdc, bmp);
  BitBlt(mdc, 0, 0, g_width, g_height, wdc, 0, 0, SRCCOPY);
  SelectObject(mdc, old);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
  ZeroMemory(info, sizeof(BITMAPINFOHEADER));
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = g_width;
  info->bmiHeader.biHeight = g_height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 24;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bmp, 0, g_height, nullptr, info, DIB_RGB_COLORS);
  BYTE* bits = buffer.data() + sizeof(BITMAPINFOHEADER);
  *rows = GetDIBits(screen, bmp, 0, g_height, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "Glimmo!";
  StartDocA(printer, &doc);
  StartPage(printer);
  SetStretchBltMode(printer, COLORONCOLOR);
  const int H = GetDeviceCaps(printer, HORZRES);
  const int height = static_cast<int>(static_cast<double>(H) * g_height / g_width);
  StretchDIBits(printer, 0, 0, H, height, 0, 0, g_width, g_height, bits, info, DIB_RGB_COLORS, SRCCOPY);
  EndPage(printer);
  EndDoc(printer);
  QueryPerformanceCounter(&t1);
  DeleteDC(mdc);
  DeleteObject(bmp);
  ReleaseDC(wnd, wdc);
  return Ms(t0, t1);
}

// (c) A program (Glimmo.exe or its floor): wall time from start to exit, its
// exit code, and its memory, read while it runs: during its pause (the base)
// and its high-water marks.
struct Memory {
  SIZE_T base_ws = 0, base_private = 0, peak_ws = 0, peak_private = 0;
};

double RunProgram(const char* exe, Memory* mem, DWORD* exit_code) {
  std::string line = std::string("\"") + exe + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER t0, t1, now;
  QueryPerformanceCounter(&t0);
  if (!CreateProcessA(exe, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  *mem = Memory();
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 2, QS_ALLINPUT) != WAIT_OBJECT_0) {
    Pump(0);
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc)) continue;
    QueryPerformanceCounter(&now);
    const double at = Ms(t0, now);
    if (at > 1000 && at < 1900) {
      mem->base_ws = pmc.WorkingSetSize;
      mem->base_private = pmc.PagefileUsage;
    }
    mem->peak_ws = std::max(mem->peak_ws, pmc.PeakWorkingSetSize);
    mem->peak_private = std::max(mem->peak_private, pmc.PeakPagefileUsage);
  }
  QueryPerformanceCounter(&t1);
  *exit_code = 1;
  GetExitCodeProcess(pi.hProcess, exit_code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return Ms(t0, t1);
}

struct Figures {
  std::vector<double> own, bare, real, floor;
  std::vector<double> real_peak_ws, real_peak_private, floor_peak_ws, floor_peak_private;
  Memory real_base, floor_base;
  int failures = 0;
};

// Every measure for a window of g_width x g_height, put in front.
Figures MeasureSize(HWND w, const char* glimmo, const char* floor_exe, int rounds) {
  SetWindowPos(w, HWND_TOP, 0, 0, g_width, g_height, SWP_SHOWWINDOW);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  SetForegroundWindow(w);
  Pump(1000);
  Figures f;
  std::vector<BYTE> buffer(sizeof(BITMAPINFOHEADER) + 1024 +
                           static_cast<size_t>(DibRowBytes(24, g_width)) * g_height + 4096);
  for (int i = 0; i < rounds; ++i) {
    WORD status = 0;
    f.own.push_back(GlimmoPath(PrinterChoice.hDC, &status));
    f.failures += status != 0;
    Pump(200);
    int rows = 0;
    f.bare.push_back(BarePath(w, PrinterChoice.hDC, buffer, &rows));
    f.failures += rows != g_height;
    Pump(200);
  }
  std::vector<BYTE>().swap(buffer);
  for (int i = 0; i < rounds; ++i) {
    // Glimmo and its floor take turns, each with the window in front.
    for (int which = 0; which < 2; ++which) {
      SetForegroundWindow(w);
      Pump(200);
      Memory m;
      DWORD code = 1;
      const double t = RunProgram(which == 0 ? glimmo : floor_exe, &m, &code);
      if (t < 0 || code != 0) {
        ++f.failures;
        continue;
      }
      if (which == 0) {
        f.real.push_back(t - 2000.0);
        f.real_peak_ws.push_back(static_cast<double>(m.peak_ws));
        f.real_peak_private.push_back(static_cast<double>(m.peak_private));
        f.real_base = m;
      } else {
        f.floor.push_back(t - 2000.0);
        f.floor_peak_ws.push_back(static_cast<double>(m.peak_ws));
        f.floor_peak_private.push_back(static_cast<double>(m.peak_private));
        f.floor_base = m;
      }
    }
  }
  return f;
}

void Report(const Figures& f, int rounds) {
  const double mb = 1048576.0;
  const double dib = 40.0 + static_cast<double>(DibRowBytes(24, g_width)) * g_height;
  const double bitmap = 4.0 * g_width * g_height;
  std::printf("== window %dx%d, %d rounds\n", g_width, g_height, rounds);
  std::printf("glimmo code after the pause (capture, palette, DIB, print): median %.1f ms\n", Median(f.own));
  std::printf("bare calls (BitBlt, 2 GetDIBits, StretchDIBits, document and page): median %.1f ms\n", Median(f.bare));
  std::printf("ratio glimmo / bare: %.2f\n", Median(f.bare) > 0 ? Median(f.own) / Median(f.bare) : 0.0);
  std::printf("Glimmo.exe start to exit less the 2000 ms pause: median %.1f ms; floor %.1f ms\n",
              Median(f.real), Median(f.floor));
  std::printf("packed DIB %.1f MB (%.0f bytes); screen-format bitmap %.1f MB\n", dib / mb, dib, bitmap / mb);
  std::printf("during the pause: Glimmo.exe working set %.1f MB, private %.1f MB; floor %.1f MB, %.1f MB\n",
              f.real_base.base_ws / mb, f.real_base.base_private / mb, f.floor_base.base_ws / mb,
              f.floor_base.base_private / mb);
  const double ws = Median(f.real_peak_ws), fws = Median(f.floor_peak_ws);
  const double pv = Median(f.real_peak_private), fpv = Median(f.floor_peak_private);
  std::printf("peak working set (high-water mark), median: Glimmo.exe %.1f MB, floor %.1f MB, ratio %.3f\n",
              ws / mb, fws / mb, fws > 0 ? ws / fws : 0.0);
  std::printf("peak private bytes, median: Glimmo.exe %.1f MB, floor %.1f MB, ratio %.3f\n", pv / mb,
              fpv / mb, fpv > 0 ? pv / fpv : 0.0);
  std::printf("Glimmo.exe over its floor at the peak: working set %+.1f MB, private %+.1f MB (%.2f DIBs)\n",
              (ws - fws) / mb, (pv - fpv) / mb, (pv - fpv) / dib);
  std::printf("failed steps: %d\n", f.failures);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: glimmo_bench GLIMMO_EXE FLOOR_EXE [ROUNDS] [WIDTHxHEIGHT ...]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<std::pair<int, int>> sizes;
  for (int i = 4; i < argc; ++i) {
    int width = 0, height = 0;
    if (std::sscanf(argv[i], "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
      sizes.emplace_back(width, height);
  }
  if (sizes.empty()) sizes = {{1920, 1080}, {3840, 2160}};
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GlimmoBench";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "Glimmo bench", WS_POPUP | WS_VISIBLE, 0, 0,
                           sizes[0].first, sizes[0].second, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNORMAL);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  std::printf("screen %ldx%ld, %d bits per pixel\n", screen.right, screen.bottom, [] {
    HDC s = GetDC(nullptr);
    int b = GetDeviceCaps(s, BITSPIXEL);
    ReleaseDC(nullptr, s);
    return b;
  }());

  RequestDefaultPrinter();
  ChosenPrinter chosen;
  if (!PrinterChoice.hDC) {
    std::printf("no default printer\n");
    return 1;
  }
  int failures = 0;
  for (const auto& size : sizes) {
    g_width = size.first;
    g_height = size.second;
    if (g_width > screen.right || g_height > screen.bottom) {
      std::printf("== window %dx%d does not fit the screen; skipped\n", g_width, g_height);
      ++failures;
      continue;
    }
    const Figures f = MeasureSize(w, argv[1], argv[2], rounds);
    Report(f, rounds);
    failures += f.failures;
    std::fflush(stdout);
  }
  DestroyWindow(w);
  return failures ? 1 : 0;
}
