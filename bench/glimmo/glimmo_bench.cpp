// Benchmark of Glimmo's work after its two-second pause, under Wine: the
// capture, the conversion and the one-page print job of a 1920 x 1080 window,
// (a) through Glimmo's own code, (b) as the bare platform calls the run needs
// (BitBlt, two GetDIBits, one StretchDIBits, the document and page calls),
// and (c) the real Glimmo.exe from start to exit less its pause, with its
// peak memory against the size of the bitmap. Prints the figures; it is not a
// test and checks nothing beyond each step having worked.
//   glimmo_bench.exe GLIMMO_EXE ROUNDS
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "snapshot/glimmo.h"

namespace {

const int kWidth = 1920, kHeight = 1080;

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
  HBITMAP bmp = CreateCompatibleBitmap(wdc, kWidth, kHeight);
  HGDIOBJ old = SelectObject(mdc, bmp);
  BitBlt(mdc, 0, 0, kWidth, kHeight, wdc, 0, 0, SRCCOPY);
  SelectObject(mdc, old);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
  ZeroMemory(info, sizeof(BITMAPINFOHEADER));
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = kWidth;
  info->bmiHeader.biHeight = kHeight;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 24;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bmp, 0, kHeight, nullptr, info, DIB_RGB_COLORS);
  BYTE* bits = buffer.data() + sizeof(BITMAPINFOHEADER);
  *rows = GetDIBits(screen, bmp, 0, kHeight, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "Glimmo!";
  StartDocA(printer, &doc);
  StartPage(printer);
  SetStretchBltMode(printer, COLORONCOLOR);
  const int H = GetDeviceCaps(printer, HORZRES);
  const int height = static_cast<int>(static_cast<double>(H) * kHeight / kWidth);
  StretchDIBits(printer, 0, 0, H, height, 0, 0, kWidth, kHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
  EndPage(printer);
  EndDoc(printer);
  QueryPerformanceCounter(&t1);
  DeleteDC(mdc);
  DeleteObject(bmp);
  ReleaseDC(wnd, wdc);
  return Ms(t0, t1);
}

// (c) The real program: wall time from start to exit, and its memory, read
// while it runs: during its pause (the base) and at its peak.
struct Memory {
  SIZE_T base_ws = 0, base_private = 0, peak_ws = 0, peak_private = 0;
};

double RealGlimmo(const char* exe, Memory* mem) {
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
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return Ms(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: glimmo_bench GLIMMO_EXE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GlimmoBench";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "Glimmo bench", WS_OVERLAPPEDWINDOW, 0, 0, kWidth,
                           kHeight, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNORMAL);
  UpdateWindow(w);
  SetForegroundWindow(w);
  Pump(1000);
  RECT r;
  GetWindowRect(w, &r);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  std::printf("window %ldx%ld on a screen of %ldx%ld, %d bits per pixel\n", r.right - r.left,
              r.bottom - r.top, screen.right, screen.bottom,
              [] {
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
  std::vector<BYTE> buffer(sizeof(BITMAPINFOHEADER) + 1024 + static_cast<size_t>(kWidth) * 3 * kHeight + 4096);
  std::vector<double> own, bare;
  int failures = 0;
  for (int i = 0; i < rounds; ++i) {
    WORD status = 0;
    own.push_back(GlimmoPath(PrinterChoice.hDC, &status));
    failures += status != 0;
    Pump(200);
    int rows = 0;
    bare.push_back(BarePath(w, PrinterChoice.hDC, buffer, &rows));
    failures += rows != kHeight;
    Pump(200);
  }
  std::vector<double> real;
  Memory mem;
  for (int i = 0; i < rounds; ++i) {
    SetForegroundWindow(w);
    Pump(200);
    Memory m;
    double t = RealGlimmo(argv[1], &m);
    if (t < 0) ++failures;
    else real.push_back(t - 2000.0);
    if (m.peak_private - m.base_private > mem.peak_private - mem.base_private) mem = m;
  }
  const double dib = 40.0 + static_cast<double>(DibRowBytes(24, kWidth)) * kHeight;
  std::printf("rounds: %d\n", rounds);
  std::printf("glimmo code after the pause (capture, palette, DIB, print): median %.1f ms\n", Median(own));
  std::printf("bare calls (BitBlt, 2 GetDIBits, StretchDIBits, document and page): median %.1f ms\n", Median(bare));
  std::printf("ratio glimmo / bare: %.2f\n", Median(bare) > 0 ? Median(own) / Median(bare) : 0.0);
  std::printf("Glimmo.exe start to exit less the 2000 ms pause: median %.1f ms\n", Median(real));
  const double mb = 1048576.0;
  std::printf("Glimmo.exe memory during the pause: working set %.1f MB, private %.1f MB\n",
              mem.base_ws / mb, mem.base_private / mb);
  std::printf("Glimmo.exe peak: working set %.1f MB, private %.1f MB\n", mem.peak_ws / mb,
              mem.peak_private / mb);
  std::printf("growth over the pause: working set %.1f MB, private %.1f MB; packed DIB %.1f MB,"
              " screen-format bitmap %.1f MB (private growth / DIB %.2f)\n",
              (mem.peak_ws - mem.base_ws) / mb, (mem.peak_private - mem.base_private) / mb,
              dib / mb, 4.0 * kWidth * kHeight / mb, (mem.peak_private - mem.base_private) / dib);
  std::printf("failed steps: %d\n", failures);
  DestroyWindow(w);
  return failures ? 1 : 0;
}
