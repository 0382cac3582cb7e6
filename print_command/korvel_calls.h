// The exports of Korvel.dll that KorvelPrint binds by name, as a host does,
// and the calls one request makes through them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/win.h"
#include "print_command/command_line.h"

typedef int(WINAPI* ExecWBPrintFn)(LPCSTR url, int show_print_dialog, LPCSTR margins, LPCSTR header,
                                   LPCSTR footer, LPCSTR paper_name, int orientation, int copies,
                                   LPCSTR printer);
typedef int(WINAPI* ExecWBPreviewFn)(LPCSTR url, LPCSTR margins, LPCSTR header, LPCSTR footer,
                                     LPCSTR paper_name, int orientation, LPCSTR printer);
typedef int(WINAPI* ExecWBPageSetupFn)(LPCSTR margins, LPCSTR paper_name, int orientation, LPCSTR printer);
typedef int(WINAPI* GetUnitTextFn)(int unit, LPSTR buffer);
typedef int(WINAPI* GetTextFn)(LPSTR buffer);
typedef int(WINAPI* GetNumberFn)();

// The exports a request may call; those it does not need stay null.
struct KorvelExports {
  ExecWBPrintFn print = nullptr;            // KorvelExecWBPrint
  ExecWBPrintFn print_list = nullptr;       // KorvelExecWBPrintList
  ExecWBPreviewFn preview = nullptr;        // KorvelExecWBPreview
  ExecWBPreviewFn preview_list = nullptr;   // KorvelExecWBPreviewList
  ExecWBPageSetupFn page_setup = nullptr;   // KorvelExecWBPageSetup
  GetUnitTextFn get_margins = nullptr;      // KorvelGetMargins
  GetUnitTextFn get_paper_size = nullptr;   // KorvelGetPaperSize
  GetTextFn get_paper_name = nullptr;       // KorvelGetPaperName
  GetNumberFn get_orientation = nullptr;    // KorvelGetOrientation
  GetNumberFn get_copies = nullptr;         // KorvelGetCopies
  GetTextFn get_printer_name = nullptr;     // KorvelGetPrinterName
};

// An export looked up by name (GetProcAddress in the product); null when missing.
typedef void (*AnyFn)();
typedef std::function<AnyFn(const char* name)> ExportLookup;

// Binds the exports the request calls. Gives "" when all were found, else
// the name of the first one missing.
std::string BindExports(const Request& request, const ExportLookup& lookup, KorvelExports* exports);

// What a request wrote: stdout holds the "name: value" lines, stderr the
// reports of failures.
struct RequestOutput {
  std::string out;
  std::string err;
};

// Runs a print, preview, setup or show request whose addresses are ready
// for the library (LibraryAddresses). Gives the exit code: 0 when the
// library reported success, 1 when it reported failure.
int RunRequest(const Request& request, const KorvelExports& exports, RequestOutput* output);
