/*
 * korvel.h - the exports of Korvel.dll, a Windows library that prints and
 * previews web pages and local HTML files through the browser control, shows
 * the page-setup dialog and answers which settings the next request will
 * use. It comes as a 32-bit library and as an x64 one for 64-bit hosts, with
 * the same exports; a process loads the one of its own bitness.
 *
 * Usable from C and C++. Link with the import library (libKorvel.a for
 * mingw-w64, Korvel.lib for the Microsoft linker) or bind the exports by name
 * with LoadLibraryA / GetProcAddress; they are exported under their plain,
 * undecorated names.
 *
 * Conventions shared by every export:
 * - Calling convention WINAPI (__stdcall; on x64, the platform's one
 *   convention). Integers and results are signed 32-bit, in 64-bit hosts too.
 * - Texts are zero-terminated strings; a null pointer counts as an empty
 *   text. Every export that takes or gives text has two entries: the plain
 *   name takes ANSI strings in the system's code page, the name with a W
 *   (KorvelExecWBPrintW, ...) takes UTF-16 strings (LPCWSTR; .NET's
 *   CharSet.Unicode, Python's c_wchar_p), with which texts outside the code
 *   page (a Greek header, a Chinese file name) arrive whole. The two behave
 *   alike otherwise; W buffers are counted in WCHARs. Every text argument
 *   except an address list is trimmed of leading and trailing blanks, tabs
 *   and line breaks.
 * - Results are 1 for success and 0 for failure unless said otherwise.
 * - The query exports copy a text with its terminating zero into a buffer
 *   whose size they are not told: pass at least the size given below.
 * - One call at a time: not from two threads at once, and not from inside a
 *   running call (an overlapping print or preview returns 0 at once). A
 *   print or preview called on a thread in the multithreaded apartment (a
 *   .NET program without [STAThread], a service) runs on a thread of the
 *   library's own while the call waits, and returns what it would return on
 *   a single-threaded thread.
 * - Lengths: margins texts are left|right|top|bottom in hundredths of an
 *   inch, e.g. "75|75|50|100"; with fewer parts the last one given is the
 *   bottom margin ("10|20": left and bottom). An empty part leaves that
 *   margin to the remembered or the browser's own value in print and preview
 *   requests, and is 0 for KorvelExecWBPageSetup.
 * - Paper names are those of the paper table, e.g. "Letter", "A4",
 *   "Envelope #10", "B5(JIS) Transverse"; the comparison ignores case.
 * - Orientation: 2 is landscape, any other value portrait.
 * - Printer: a printer name; empty for the printer remembered from the
 *   page-setup dialog, else the default printer.
 */
#ifndef KORVEL_H
#define KORVEL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Units of KorvelGetMargins and KorvelGetPaperSize. */
#define KORVEL_UNIT_PIXELS 1            /* pixels of the screen (its LOGPIXELSX / LOGPIXELSY) */
#define KORVEL_UNIT_HUNDREDTHS_INCH 2   /* hundredths of an inch */
#define KORVEL_UNIT_TENTHS_MM 3         /* tenths of a millimetre */

/* Smallest buffers for the query exports, terminating zero included. */
#define KORVEL_MARGINS_BUFFER 28        /* "000075|000075|000050|000100": margins from 0 to 999999 */
#define KORVEL_MARGINS_BUFFER_ANY 48    /* four margins of any 32-bit value */
#define KORVEL_PAPER_SIZE_BUFFER 14     /* "000850|001100": width and height from 0 to 999999 */
#define KORVEL_PAPER_SIZE_BUFFER_ANY 24 /* width and height of any 32-bit value */
#define KORVEL_PAPER_NAME_BUFFER 19     /* longest name "B5(JIS) Transverse" */
#define KORVEL_PRINTER_NAME_BUFFER 256  /* a name from the default-printer entry; see KorvelGetPrinterName */

/*
 * Prints the page at url (an internet address or a local file path) with the
 * given margins, header and footer templates, paper, orientation and printer,
 * which replace the browser's page-setup values and the printer's defaults
 * for the length of the call and are put back afterwards.
 * show_print_dialog: 0 prints silently, copies times; any other value prints
 * through the browser's print dialog. The printer name is taken whole (at
 * most 2047 characters).
 * Returns 1 when the print run ended with OK, else 0 (also when the browser
 * version cannot be read; the user has then seen the system's error text).
 */
int WINAPI KorvelExecWBPrint(LPCSTR url, int show_print_dialog, LPCSTR margins, LPCSTR header,
                             LPCSTR footer, LPCSTR paper_name, int orientation, int copies,
                             LPCSTR printer);

/*
 * Shows the browser's print preview of the page at url with the given
 * settings, as KorvelExecWBPrint does; the printer name is taken whole.
 * Needs browser version 5.5 or later, else the user sees "Please upgrade your
 * IE version to 5.5 or above to do preview function." and 0 is returned.
 * Returns 1 when the preview was shown and closed, else 0.
 */
int WINAPI KorvelExecWBPreview(LPCSTR url, LPCSTR margins, LPCSTR header, LPCSTR footer,
                               LPCSTR paper_name, int orientation, LPCSTR printer);

/*
 * Prints several pages in one call with one set of settings. url_list holds
 * the addresses separated by blanks and/or semicolons (not trimmed; tabs and
 * line breaks are part of an address). Other arguments as KorvelExecWBPrint.
 * Returns 1 once the list has been worked through (whatever each page gave),
 * 0 when the browser version cannot be read or another request is running.
 */
int WINAPI KorvelExecWBPrintList(LPCSTR url_list, int show_print_dialog, LPCSTR margins,
                                 LPCSTR header, LPCSTR footer, LPCSTR paper_name, int orientation,
                                 int copies, LPCSTR printer);

/*
 * Previews several pages in turn (each when the previous preview is closed);
 * url_list as for KorvelExecWBPrintList, other arguments as
 * KorvelExecWBPreview, including the 5.5 requirement.
 * Returns 1 once the list has been worked through, 0 when the version check
 * fails, the browser is older than 5.5 or another request is running.
 */
int WINAPI KorvelExecWBPreviewList(LPCSTR url_list, LPCSTR margins, LPCSTR header, LPCSTR footer,
                                   LPCSTR paper_name, int orientation, LPCSTR printer);

/*
 * Shows the system's page-setup dialog, opened on the given margins, paper,
 * orientation and printer (or, where these are empty, on what the library
 * remembers or the browser and printer say). The printer, margins and
 * orientation it opens on and the paper given are remembered before it
 * opens, and stay remembered after a cancel; the choices made are remembered
 * when the user confirms. They serve later requests and queries for as long
 * as the library stays loaded; nothing is written to the registry or the
 * printer.
 * Shows "No Printer" when no printer is installed.
 * Returns 1 when the user confirmed the dialog, 0 when it was cancelled,
 * could not be shown, or the browser version cannot be read.
 */
int WINAPI KorvelExecWBPageSetup(LPCSTR margins, LPCSTR paper_name, int orientation,
                                 LPCSTR printer);

/*
 * Writes the margins that requests will use into buffer as
 * "left|right|top|bottom", each at least six digits, zero-padded, a minus
 * sign before a negative value, e.g. "000075|000075|000050|000100".
 * unit: 1 screen pixels, 2 hundredths of an inch, 3 tenths of a millimetre;
 * any other unit writes an empty text.
 * Buffer: KORVEL_MARGINS_BUFFER (28) bytes for values from 0 to 999999 in
 * the unit asked for; KORVEL_MARGINS_BUFFER_ANY (48) for any value, negative
 * margins (possible after KorvelExecWBPageSetup) included.
 * Returns 1.
 */
int WINAPI KorvelGetMargins(int unit, LPSTR buffer);

/*
 * Writes the paper's width and height in the orientation that requests will
 * use into buffer as "width|height", each at least six digits, e.g.
 * "000850|001100" (Letter, portrait, unit 2); "000000|000000" for a paper
 * the library has no size for. unit as for KorvelGetMargins.
 * Buffer: KORVEL_PAPER_SIZE_BUFFER (14) bytes for values from 0 to 999999
 * in the unit asked for; KORVEL_PAPER_SIZE_BUFFER_ANY (24) for any value.
 * Returns 1, or 0 (buffer untouched) when the version check fails or the
 * printer gives no device mode.
 */
int WINAPI KorvelGetPaperSize(int unit, LPSTR buffer);

/*
 * Writes the name of the paper that requests will use into buffer, e.g.
 * "A4", or "Unknown" for a paper that is not in the paper table.
 * Buffer: KORVEL_PAPER_NAME_BUFFER (19) bytes.
 * Returns 1, or 0 (buffer untouched) when the paper is not known yet and
 * the version check fails or the printer gives no device mode.
 */
int WINAPI KorvelGetPaperName(LPSTR buffer);

/*
 * Returns the orientation that requests will use: 1 portrait, 2 landscape;
 * 0 on failure (version check, or no device mode from the printer).
 */
int WINAPI KorvelGetOrientation(void);

/*
 * Returns the number of copies that the printer (or the page-setup dialog)
 * gives; 0 on failure.
 */
int WINAPI KorvelGetCopies(void);

/*
 * Writes the name of the printer that requests will use into buffer: the
 * printer chosen in the page-setup dialog, else the default printer.
 * Buffer: KORVEL_PRINTER_NAME_BUFFER (256) bytes hold any name taken from the
 * default printer. A printer that your program passed to KorvelExecWBPageSetup,
 * or that the user picked in that dialog, is reported under its full name:
 * when your printers may have names of 256 characters or more, pass the
 * length of the longest such name plus one.
 * Returns 1 (the text may be empty when there is no default printer), or 0
 * (buffer untouched) when the version check fails.
 */
int WINAPI KorvelGetPrinterName(LPSTR buffer);

/*
 * The Unicode entries: the same exports with UTF-16 texts (see the
 * conventions above). Buffers hold the same number of WCHARs as the ANSI
 * entries' buffers hold bytes.
 */
int WINAPI KorvelExecWBPrintW(LPCWSTR url, int show_print_dialog, LPCWSTR margins, LPCWSTR header,
                              LPCWSTR footer, LPCWSTR paper_name, int orientation, int copies,
                              LPCWSTR printer);
int WINAPI KorvelExecWBPreviewW(LPCWSTR url, LPCWSTR margins, LPCWSTR header, LPCWSTR footer,
                                LPCWSTR paper_name, int orientation, LPCWSTR printer);
int WINAPI KorvelExecWBPrintListW(LPCWSTR url_list, int show_print_dialog, LPCWSTR margins,
                                  LPCWSTR header, LPCWSTR footer, LPCWSTR paper_name,
                                  int orientation, int copies, LPCWSTR printer);
int WINAPI KorvelExecWBPreviewListW(LPCWSTR url_list, LPCWSTR margins, LPCWSTR header,
                                    LPCWSTR footer, LPCWSTR paper_name, int orientation,
                                    LPCWSTR printer);
int WINAPI KorvelExecWBPageSetupW(LPCWSTR margins, LPCWSTR paper_name, int orientation,
                                  LPCWSTR printer);
int WINAPI KorvelGetMarginsW(int unit, LPWSTR buffer);
int WINAPI KorvelGetPaperSizeW(int unit, LPWSTR buffer);
int WINAPI KorvelGetPaperNameW(LPWSTR buffer);
int WINAPI KorvelGetPrinterNameW(LPWSTR buffer);

/* Does nothing; returns 0. */
int WINAPI KorvelDummy(void);

/*
 * The standard COM entry points. The library serves no class:
 * DllGetClassObject sets *ppv to null and returns CLASS_E_CLASSNOTAVAILABLE
 * (0x80040111) for every class; DllCanUnloadNow returns S_FALSE (1) while
 * OLE objects of the library are alive, else S_OK (0); DllRegisterServer
 * registers nothing and returns S_OK. COM finds these by name; they are not
 * in the import libraries, so bind them with GetProcAddress.
 */
HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv);
HRESULT WINAPI DllCanUnloadNow(void);
HRESULT WINAPI DllRegisterServer(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_H */
