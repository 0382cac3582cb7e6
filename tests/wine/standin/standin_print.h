// Printing and previewing of the stand-in browser control: the page is laid
// out with the browser's page-setup values and spooled on a printer with
// that printer's default device mode, as the real browser does.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "tests/wine/standin/page_text.h"

namespace standin {

// Where a print goes. The printer is asked for through the Unicode
// functions, as the browser does, so that a name in any script is found.
struct PrintTarget {
    std::string printer;        // UTF-8
    std::vector<BYTE> devmode;  // a whole DEVMODEW with its driver part; may be empty
    int copies = 1;
};

// The browser's page-setup values as used for one command.
struct PageSetup {
    double left = 0.75, right = 0.75, top = 0.75, bottom = 0.75;  // inches
    std::string header, footer;  // UTF-8: the browser reads them in UTF-16
};

// Name of the default printer (UTF-8): the profile's "windows"/"device"
// entry up to its first comma. Empty when there is none.
std::string DefaultPrinterName();

// The printer's default device mode, a DEVMODEW (its level-2 information,
// else the driver's defaults). False when the printer cannot be opened.
bool PrinterDefaults(const std::string& printer, std::vector<BYTE>* devmode);

// The device mode of a target, where it holds the members up to the copies.
const DEVMODEW* TargetDevMode(const PrintTarget& target);

// Reads HKCU\Software\Microsoft\Internet Explorer\PageSetup and logs every
// value used; a missing or unreadable value falls back to the browser's default.
PageSetup ReadPageSetup();

// Logs the target: printer, orientation, paper, copies.
void LogTarget(const char* what, const PrintTarget& target);

// Spools the document: copies x pages in one job, returning after EndDoc.
// The address is in UTF-8 (the header's &u and, without a title, its &w).
// S_OK when the job was spooled.
HRESULT SpoolDocument(const PageDocument& doc, const std::string& address, const PrintTarget& target,
                      const PageSetup& setup);

// Paints the first lines of the document into a window's client area.
void PaintPreview(HDC dc, const RECT& client, const PageDocument& doc);

}  // namespace standin
