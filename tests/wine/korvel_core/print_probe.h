// Print jobs and their PDFs for Korvel's host tests: a one-page job on a
// printer (or on the default one, as the browser prints), and the page size
// that the PDF printer gave it.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/wine/harness/host_util.h"

namespace korvel_wine {

// One page with a line of text on an open printer DC; true when the job was accepted.
inline bool PrintOnePage(HDC dc, const char* title) {
    if (!dc) return false;
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title;
    bool ok = StartDocA(dc, &doc) > 0;
    ok = ok && StartPage(dc) > 0;
    if (ok) TextOutA(dc, 100, 100, title, static_cast<int>(strlen(title)));
    ok = ok && EndPage(dc) > 0;
    ok = ok && EndDoc(dc) > 0;
    return ok;
}

// A job on the default printer with its defaults, the way the browser finds it.
inline bool PrintOnDefaultPrinter(const char* title, std::string* printer_used) {
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd) || !pd.hDC) return false;
    if (printer_used && pd.hDevNames) {
        DEVNAMES* names = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
        *printer_used = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(pd.hDevNames);
    }
    bool ok = PrintOnePage(pd.hDC, title);
    DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return ok;
}

struct PageBox {
    double width = 0;   // points, as the page is seen (rotation applied)
    double height = 0;
    bool found = false;
};

// The first page's size from a PDF's /MediaBox and /Rotate.
inline PageBox PdfPageBox(const std::string& path) {
    PageBox box;
    std::string pdf = wtest::ReadFileText(path);
    size_t at = pdf.find("/MediaBox");
    if (at == std::string::npos) return box;
    size_t open = pdf.find('[', at);
    if (open == std::string::npos) return box;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(pdf.c_str() + open + 1, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) return box;
    box.width = x1 - x0;
    box.height = y1 - y0;
    box.found = true;
    size_t rot = pdf.find("/Rotate");
    if (rot != std::string::npos) {
        int degrees = std::atoi(pdf.c_str() + rot + 7);
        if (degrees % 180 != 0) std::swap(box.width, box.height);
    }
    return box;
}

inline bool Near(double a, double b) { return a > b - 3 && a < b + 3; }

}  // namespace korvel_wine
