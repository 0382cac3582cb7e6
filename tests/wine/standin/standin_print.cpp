// Printing and previewing of the stand-in browser control (see standin_print.h).
#include "tests/wine/standin/standin_print.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/utf.h"
#include "tests/wine/standin/standin_config.h"

namespace standin {
namespace {

// Lays a document out for a printer, spools it as one job, and paints a simple preview in a
// window. SpoolDocument joins a PrintTarget, whose device mode PrinterDefaults can supply, with
// the margins and templates from ReadPageSetup. Positions are computed in paper coordinates and
// shifted to the device context's origin only when text is drawn. Body text stays in the code
// page, whereas header and footer text is UTF-8 until it is drawn as UTF-16. Settings used and
// spooling results go to the log through LogLine.
const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kFontFace[] = "Arial";

// The browser's own defaults for values missing from the page-setup key.
const char kDefaultHeader[] = "&w&bPage &p of &P";
const char kDefaultFooter[] = "&u&b&d";

// A null key gives false, so ReadPageSetup can run its loops unchanged when the page-setup key
// does not exist.
bool QueryText(HKEY key, const char* name, std::string* out) {
    if (!key) return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 65536) return false;
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    *out = reinterpret_cast<const char*>(data.data());
    return true;
}

// A header or footer as the browser reads it: in UTF-16, kept as UTF-8.
bool QueryWideText(HKEY key, const char* name, std::string* out) {
    if (!key) return false;
    const std::wstring wide_name = Wide(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > 131072) return false;
    // The size is in bytes, so it is halved, and one zero unit is added to end the text. An odd
    // size still fits: 7 bytes give 3 + 1 units, which is 8 bytes.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    *out = Utf8(data.data());
    return true;
}

// A UTF-8 text in the code page, as the log writes every text.
std::string Logged(const std::string& utf8) { return Narrow(Wide(utf8).c_str()); }

// Parses an inch value written as "%f" (always with a full stop).
bool ParseInches(const std::string& text, double* inches) {
    // Digits are read by hand so that the locale's decimal sign plays no part. For "-0.75" the
    // sign is noted, then 7 * 0.1 and 5 * 0.01 add up to 0.75, and the result is -0.75. Text after
    // the number is ignored, and a text without any digit is refused with inches left unchanged.
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    double value = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        digits = true;
    }
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) {
            value += (*p - '0') * scale;
            digits = true;
        }
    }
    if (!digits) return false;
    *inches = negative ? -value : value;
    return true;
}

// The null time and format mean today's date in the user's own format, with flags choosing the
// short or long form. A failure gives an empty string.
std::string FormatDate(DWORD flags) {
    char buf[128] = "";
    if (GetDateFormatA(LOCALE_USER_DEFAULT, flags, nullptr, nullptr, buf, sizeof buf) <= 0) buf[0] = '\0';
    return buf;
}

std::string FormatTime(DWORD flags) {
    char buf[128] = "";
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, flags, nullptr, nullptr, buf, sizeof buf) <= 0) buf[0] = '\0';
    return buf;
}

// A negative height asks for the character height without internal leading. 16 points at 600 dpi
// give 16 * 600 / 72, rounded to 133, so -133 is passed. The caller owns the font and hands it to
// a SelectedFont, which deletes it.
HFONT MakeFont(HDC dc, int points, bool bold) {
    const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace);
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size = {0, 0};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int WideTextWidth(HDC dc, const std::wstring& text) {
    SIZE size = {0, 0};
    if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Measures the font now selected in dc, so the right SelectedFont must be alive when this is
// called. The result is at least 1, so the layout moves down with each line.
int LineHeight(HDC dc) {
    TEXTMETRICA tm;
    if (!GetTextMetricsA(dc, &tm)) return 1;
    return tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading : 1;
}

// Owns a GDI font and keeps it selected while alive.
class SelectedFont {
public:
    // When the font could not be created, nothing is selected and the device context goes on with
    // the font it had.
    SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~SelectedFont() {
        // The old font must go back first, because a font should not be deleted while it is
        // selected in a device context.
        if (old_) SelectObject(dc_, old_);
        if (font_) DeleteObject(font_);
    }
    // Copying is ruled out because two owners would delete the same font.
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// One line after wrapping, with its text in the code page. Its y is fixed during layout, so each
// copy draws it at the same place.
struct Line {
    std::string text;
    bool title;
    int y;  // top, in paper coordinates
};

// Paper coordinates start at the corner of the sheet, while the device context starts at the
// printable area, off_x and off_y further in. Drawing therefore subtracts these offsets.
struct Layout {
    int paper_w, paper_h, off_x, off_y;  // device units
    int left, right, top, bottom;        // content box, paper coordinates
    std::vector<std::vector<Line>> pages;
};

}  // namespace

std::string DefaultPrinterName() {
    // The entry has the form name,driver,port, so "Office,winspool,LPT1:" yields "Office". An
    // entry without a comma is taken whole.
    WCHAR buf[512] = L"";
    GetProfileStringW(L"windows", L"device", L"", buf, 512);
    const std::string entry = Utf8FromUtf16(buf);
    const size_t comma = entry.find(',');
    return comma == std::string::npos ? entry : entry.substr(0, comma);
}

// True means only that the printer could be opened: devmode may still be empty when neither source
// below delivers one, so callers have to check it.
bool PrinterDefaults(const std::string& printer, std::vector<BYTE>* devmode) {
    devmode->clear();
    HANDLE h = nullptr;
    WideText name = Utf16FromUtf8(printer);
    if (printer.empty() || !OpenPrinterW(&name[0], &h, nullptr)) return false;
    DWORD needed = 0;
    // This call has no buffer and serves to learn the size needed.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> info(needed);
        if (GetPrinterW(h, 2, info.data(), needed, &needed)) {
            const auto* pi = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
            // dmSize and dmDriverExtra are read next, and both lie before dmFields, so a structure
            // that reaches dmFields holds them.
            if (pi->pDevMode && pi->pDevMode->dmSize >= offsetof(DEVMODEW, dmFields)) {
                const size_t size = pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra;
                const BYTE* start = reinterpret_cast<const BYTE*>(pi->pDevMode);
                // The driver's private data follows the public part directly, so both are copied
                // together. The copy is needed because pDevMode points into info, which is freed
                // at the end of this block.
                devmode->assign(start, start + size);
            }
        }
    }
    if (devmode->empty()) {
        // With a mode of 0 the function returns the size of the device mode, driver part included,
        // and the second call fills it.
        LONG size = DocumentPropertiesW(nullptr, h, &name[0], nullptr, nullptr, 0);
        if (size > 0) {
            devmode->assign(size, 0);
            if (DocumentPropertiesW(nullptr, h, &name[0], reinterpret_cast<DEVMODEW*>(devmode->data()), nullptr,
                                    DM_OUT_BUFFER) != IDOK) {
                devmode->clear();
            }
        }
    }
    ClosePrinter(h);
    return true;
}

// dmDefaultSource comes right after dmCopies, so this length covers the orientation, paper size
// and copies that LogTarget reads. The pointer refers to the target's own vector and is valid only
// while that vector lives unchanged.
const DEVMODEW* TargetDevMode(const PrintTarget& target) {
    if (target.devmode.size() < offsetof(DEVMODEW, dmDefaultSource)) return nullptr;
    return reinterpret_cast<const DEVMODEW*>(target.devmode.data());
}

PageSetup ReadPageSetup() {
    PageSetup s;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPageSetupKey, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
    struct Margin {
        const char* name;
        double* value;
    } margins[] = {{"margin_left", &s.left}, {"margin_right", &s.right}, {"margin_top", &s.top},
                   {"margin_bottom", &s.bottom}};
    for (const Margin& m : margins) {
        std::string text;
        double inches = 0;
        // A margin has to be from 0 to below 100 inches. Otherwise the value PageSetup was built
        // with stays in force, and the 0.750000 logged below has to agree with it.
        if (QueryText(key, m.name, &text) && ParseInches(text, &inches) && inches >= 0 && inches < 100) {
            *m.value = inches;
            LogLine(std::string("pagesetup name=") + m.name + " value=" + LogQuote(text) + " source=registry");
        } else {
            LogLine(std::string("pagesetup name=") + m.name + " value=\"0.750000\" source=default");
        }
    }
    struct Templ {
        const char* name;
        std::string* value;
        const char* fallback;
    } templs[] = {{"header", &s.header, kDefaultHeader}, {"footer", &s.footer, kDefaultFooter}};
    for (const Templ& t : templs) {
        // A template that is present but empty counts as read, so an empty header is kept and the
        // default does not replace it.
        if (QueryWideText(key, t.name, t.value)) {
            LogLine(std::string("pagesetup name=") + t.name + " value=" + LogQuote(Logged(*t.value)) +
                    " source=registry");
        } else {
            *t.value = t.fallback;
            LogLine(std::string("pagesetup name=") + t.name + " value=" + LogQuote(*t.value) + " source=default");
        }
    }
    if (key) RegCloseKey(key);
    return s;
}

void LogTarget(const char* what, const PrintTarget& target) {
    std::string line = std::string(what) + " name=" + LogQuote(target.printer);
    if (const DEVMODEW* dm = TargetDevMode(target)) {
        line += " orientation=" + std::to_string(dm->dmOrientation) + " paper=" + std::to_string(dm->dmPaperSize) +
                " devmode_copies=" + std::to_string(dm->dmCopies);
    } else {
        line += " devmode=none";
    }
    line += " copies=" + std::to_string(target.copies);
    LogLine(line);
}

// The order of the steps matters. The device context comes first because wrapping measures with
// the printer's fonts, and the layout comes before the header fields because they need the total
// page count. The job is started only after that, so a failure up to then leaves nothing in the
// spooler.
HRESULT SpoolDocument(const PageDocument& doc, const std::string& address, const PrintTarget& target,
                      const PageSetup& setup) {
    // Copies are drawn here, so the device mode given to the driver asks for one.
    std::vector<BYTE> devmode = target.devmode;
    DEVMODEW* dm = nullptr;
    if (devmode.size() >= offsetof(DEVMODEW, dmDefaultSource)) {
        dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        // A count of 3 left here could make the driver print 3 of each of the 3 copies drawn
        // below. Only the local copy of the device mode changes. One too short to hold dmCopies is
        // not passed at all, and the driver uses its own defaults.
        dm->dmCopies = 1;
    }
    const WideText printer = Utf16FromUtf8(target.printer);
    HDC dc = CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, dm);
    if (!dc) {
        LogLine("spool-failed reason=CreateDC printer=" + LogQuote(target.printer));
        return E_FAIL;
    }

    Layout lay;
    const int dpx = GetDeviceCaps(dc, LOGPIXELSX) > 0 ? GetDeviceCaps(dc, LOGPIXELSX) : 72;
    const int dpy = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 72;
    lay.paper_w = GetDeviceCaps(dc, PHYSICALWIDTH);
    lay.paper_h = GetDeviceCaps(dc, PHYSICALHEIGHT);
    lay.off_x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    lay.off_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    // A device that reports no paper size is treated as printable to the edge, so the offsets
    // become 0.
    if (lay.paper_w <= 0 || lay.paper_h <= 0) {
        lay.paper_w = GetDeviceCaps(dc, HORZRES);
        lay.paper_h = GetDeviceCaps(dc, VERTRES);
        lay.off_x = lay.off_y = 0;
    }
    // At 600 dpi a margin of 0.75 inch is 450 units; on paper 5100 units wide, left is 450 and
    // right is 4650, which leaves 4200 for the text.
    lay.left = static_cast<int>(std::lround(setup.left * dpx));
    lay.right = lay.paper_w - static_cast<int>(std::lround(setup.right * dpx));
    lay.top = static_cast<int>(std::lround(setup.top * dpy));
    lay.bottom = lay.paper_h - static_cast<int>(std::lround(setup.bottom * dpy));
    // Margins that leave no room keep a half-inch content box in the middle.
    if (lay.right - lay.left < dpx / 2) {
        // At 600 dpi on paper 5100 units wide, this gives left = (5100 - 300) / 2 = 2400 and right
        // = 2700.
        lay.left = (lay.paper_w - dpx / 2) / 2;
        lay.right = lay.left + dpx / 2;
    }
    if (lay.bottom - lay.top < dpy / 2) {
        lay.top = (lay.paper_h - dpy / 2) / 2;
        lay.bottom = lay.top + dpy / 2;
    }

    // Lay out the title and the paragraphs into pages.
    {
        const int width = lay.right - lay.left;
        std::vector<Line> page;
        int y = lay.top;
        auto place = [&](const std::string& text, bool title, int height) {
            // The page is broken only if it already holds a line. A line taller than the whole
            // content box is thus still placed, without an empty page before it.
            if (!page.empty() && y + height > lay.bottom) {
                lay.pages.push_back(page);
                page.clear();
                y = lay.top;
            }
            page.push_back(Line{text, title, y});
            y += height;
        };
        {
            // The inner block ends the title font's life before the body font is selected.
            // Wrapping and LineHeight both measure with whatever font is selected, so each needs
            // its font in place first.
            SelectedFont f(dc, MakeFont(dc, 16, true));
            const int h = LineHeight(dc);
            if (!doc.title.empty()) {
                for (const std::string& l : WrapText(doc.title, width, [&](const std::string& s) { return TextWidth(dc, s); }))
                    place(l, true, h);
                y += h / 2;
            }
        }
        SelectedFont f(dc, MakeFont(dc, 11, false));
        const int h = LineHeight(dc);
        for (const std::string& para : doc.paragraphs) {
            for (const std::string& l : WrapText(para, width, [&](const std::string& s) { return TextWidth(dc, s); }))
                place(l, false, h);
            y += h / 3;
        }
        lay.pages.push_back(page);  // an empty document still prints one page
    }

    // The header's and footer's fields in UTF-8, as their templates are.
    HeaderFields fields;
    // The body text is in the code page and has to be converted, while the address already arrives
    // as UTF-8.
    fields.title = doc.title.empty() ? address : Utf8FromAnsi(doc.title);
    fields.address = address;
    fields.pages = static_cast<int>(lay.pages.size());
    fields.date = Utf8FromAnsi(FormatDate(DATE_SHORTDATE));
    fields.long_date = Utf8FromAnsi(FormatDate(DATE_LONGDATE));
    fields.time = Utf8FromAnsi(FormatTime(0));
    fields.time24 = Utf8FromAnsi(FormatTime(TIME_FORCE24HOURFORMAT));

    // The name is held in a variable because di keeps only a pointer to its characters, which must
    // be valid when StartDocA reads them.
    const std::string doc_name = fields.title.empty() ? std::string("Untitled") : Logged(fields.title);
    DOCINFOA di;
    memset(&di, 0, sizeof di);
    di.cbSize = sizeof di;
    di.lpszDocName = doc_name.c_str();
    const int job = StartDocA(dc, &di);
    if (job <= 0) {
        LogLine("spool-failed reason=StartDoc printer=" + LogQuote(target.printer));
        DeleteDC(dc);
        return E_FAIL;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));

    // Draws one header or footer line whose band is [band_top, band_bottom).
    auto draw_band = [&](const std::string& templ, int page_no, int band_top, int band_bottom, std::string* shown) {
        // fields is shared by all bands, and only the page number changes from one to the next.
        fields.page = page_no;
        const HeaderParts parts = ExpandHeader(templ, fields);
        SelectedFont f(dc, MakeFont(dc, 9, false));
        const int h = LineHeight(dc);
        // The line is centred in its band: for a band from 0 to 450 and a line height of 80, y is
        // (450 - 80) / 2 = 185.
        int y = band_top + (band_bottom - band_top - h) / 2;
        if (y < lay.off_y) y = lay.off_y;  // keep it on the printable area
        const int printable_bottom = lay.off_y + GetDeviceCaps(dc, VERTRES);
        // Compared in paper coordinates, like y. A footer in a narrow bottom margin is moved up
        // until its whole height can be printed.
        if (y + h > printable_bottom) y = printable_bottom - h;
        const std::wstring left = Wide(parts.left), centre = Wide(parts.centre), right = Wide(parts.right);
        auto out = [&](const std::wstring& s, int x) {
            // An x of 450 with an offset of 100 becomes 350, because the device context's own zero
            // is already 100 units in from the paper's edge.
            if (!s.empty()) TextOutW(dc, x - lay.off_x, y - lay.off_y, s.c_str(), static_cast<int>(s.size()));
        };
        out(left, lay.left);
        // Centred between the margins, not on the sheet, so unequal side margins shift it. With
        // left 450, right 4650 and a text 600 wide, it starts at (5100 - 600) / 2 = 2250.
        out(centre, (lay.left + lay.right - WideTextWidth(dc, centre)) / 2);
        out(right, lay.right - WideTextWidth(dc, right));
        *shown = Logged(parts.left + "|" + parts.centre + "|" + parts.right);
    };

    bool ok = true;
    // Overwritten on every page, so the log line at the end shows the header and footer of the
    // last page drawn.
    std::string header_shown, footer_shown;
    // The whole document is drawn before the next copy begins, so the copies come out collated:
    // two pages in two copies give 1, 2, 1, 2.
    for (int copy = 0; ok && copy < target.copies; ++copy) {
        for (size_t p = 0; ok && p < lay.pages.size(); ++p) {
            if (StartPage(dc) <= 0) {
                ok = false;
                break;
            }
            draw_band(setup.header, static_cast<int>(p + 1), 0, lay.top, &header_shown);
            draw_band(setup.footer, static_cast<int>(p + 1), lay.bottom, lay.paper_h, &footer_shown);
            // Titles are drawn in the first pass and body text in the second, so each font is made
            // once per page. The drawing order does not affect the result, since each line carries
            // its own position. The sizes must match those used for the layout, or the wrapped
            // lines would no longer fit the width.
            for (int pass = 0; pass < 2; ++pass) {
                const bool title = pass == 0;
                SelectedFont f(dc, MakeFont(dc, title ? 16 : 11, title));
                for (const Line& l : lay.pages[p]) {
                    if (l.title == title && !l.text.empty())
                        TextOutA(dc, lay.left - lay.off_x, l.y - lay.off_y, l.text.c_str(),
                                 static_cast<int>(l.text.size()));
                }
            }
            if (EndPage(dc) <= 0) ok = false;
        }
    }
    // EndDoc is called only when every page went through. After any failure AbortDoc ends the job
    // instead.
    if (ok && EndDoc(dc) <= 0) ok = false;
    if (!ok) AbortDoc(dc);
    // Each SelectedFont has gone out of scope by now, which is required because their destructors
    // still use dc.
    DeleteDC(dc);
    if (!ok) {
        LogLine("spool-failed reason=page printer=" + LogQuote(target.printer) + " job=" + std::to_string(job));
        return E_FAIL;
    }
    // pages counts one copy: a document of 2 pages printed 3 times logs pages=2 copies=3, although
    // 6 pages were drawn.
    LogLine("spooled printer=" + LogQuote(target.printer) + " job=" + std::to_string(job) +
            " pages=" + std::to_string(lay.pages.size()) + " copies=" + std::to_string(target.copies) +
            " header=" + LogQuote(header_shown) + " footer=" + LogQuote(footer_shown));
    return S_OK;
}

void PaintPreview(HDC dc, const RECT& client, const PageDocument& doc) {
    RECT r = client;
    InflateRect(&r, -16, -16);
    SetBkMode(dc, TRANSPARENT);
    std::string text = doc.title;
    for (const std::string& p : doc.paragraphs) text += "\r\n" + p;
    // DT_NOPREFIX keeps an & in the text from being taken as an underline mark. DrawTextA clips to
    // the rectangle, so text beyond the window's inner area is cut off.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace standin
