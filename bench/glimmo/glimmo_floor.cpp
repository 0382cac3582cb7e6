// The floor of Glimmo's benchmark: the least a program needs to do what
// Glimmo.exe does in direct mode, written as bare platform calls, so that
// the benchmark can set Glimmo's time and memory against it. The default
// printer, the same pause, the window in front copied into a bitmap and read
// out as a 24-bit device-independent copy, the bitmap and its device contexts
// given back at once, and the copy stretched onto one page. Not a test and
// not a deliverable; it exits with 0 when every step worked.
#include <windows.h>
#include <commdlg.h>

namespace {

// The same pause as Glimmo's, so both are measured alike.
const DWORD kPauseMs = 2000;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  PRINTDLGA choice = {};
  choice.lStructSize = sizeof choice;
  choice.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  PrintDlgA(&choice);
  if (!choice.hDC) return 1;
  Sleep(kPauseMs);

  HWND window = GetForegroundWindow();
  RECT r = {};
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 1;
  HDC window_dc = GetWindowDC(window);
  HDC memory_dc = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, width, height);
  HGDIOBJ previous = SelectObject(memory_dc, bitmap);
  BitBlt(memory_dc, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
  SelectObject(memory_dc, previous);

  const DWORD row = ((24u * static_cast<DWORD>(width) + 31) / 32) * 4;
  const DWORD image = row * static_cast<DWORD>(height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + image);
  BYTE* dib = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  int rows = 0;
  if (dib) {
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(dib);
    ZeroMemory(header, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = image;
    HDC screen = GetDC(nullptr);
    rows = GetDIBits(screen, bitmap, 0, height, dib + sizeof *header,
                     reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  // Only the copy is held through the print.
  DeleteDC(memory_dc);
  DeleteObject(bitmap);
  ReleaseDC(window, window_dc);

  int printed = 0;
  if (rows == height) {
    DOCINFOA job = {};
    job.cbSize = sizeof job;
    job.lpszDocName = "Glimmo!";
    const int page_width = GetDeviceCaps(choice.hDC, HORZRES);
    const int page_height = static_cast<int>(static_cast<double>(page_width) * height / width);
    SetStretchBltMode(choice.hDC, COLORONCOLOR);
    if (StartDocA(choice.hDC, &job) > 0 && StartPage(choice.hDC) > 0) {
      printed = StretchDIBits(choice.hDC, 0, 0, page_width, page_height, 0, 0, width, height,
                              dib + sizeof(BITMAPINFOHEADER), reinterpret_cast<BITMAPINFO*>(dib),
                              DIB_RGB_COLORS, SRCCOPY) > 0;
      printed = EndPage(choice.hDC) > 0 && EndDoc(choice.hDC) > 0 && printed;
    }
  }
  if (dib) GlobalUnlock(block);
  if (block) GlobalFree(block);
  DeleteDC(choice.hDC);
  if (choice.hDevMode) GlobalFree(choice.hDevMode);
  if (choice.hDevNames) GlobalFree(choice.hDevNames);
  return printed ? 0 : 1;
}
