// The capture of the window in front and its device-independent copy, a
// packed DIB in one movable block (header, colour table, bottom-up rows).
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "snapshot/owners.h"

// The window's pixels in a bitmap of the screen's format, which the caller
// owns; the window's DC and the memory DC go into `capture`.
HBITMAP CaptureForegroundWindow(CaptureSurfaces* capture, HWND window, int entire_window);
// 2 to the power (planes x bits per pixel) of a device.
uint64_t ScreenColorCount(HDC dc);
// A logical palette repeating the system palette; none on screens of more
// than 8 bits per pixel, which have no palette to repeat.
HPALETTE CopySystemPalette();
HGLOBAL MakeDibFromBitmap(HBITMAP bitmap, HPALETTE palette);

// The bit count of the bitmap made from a device bitmap of this format.
WORD DibBitCount(WORD planes, WORD bits_per_pixel);
// Bytes per pixel row, padded to 4 bytes; 0 for a negative width or a row
// that 32 bits cannot count.
DWORD DibRowBytes(WORD bit_count, LONG width);
WORD DibColorCount(const BITMAPINFOHEADER* header);
WORD DibColorTableBytes(const BITMAPINFOHEADER* header);
BYTE* DibPixelData(void* locked_dib);
