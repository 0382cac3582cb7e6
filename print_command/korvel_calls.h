// The exports of Korvel.dll that KorvelPrint binds by name, as a host does,
// and the calls one request makes through them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/win.h"
#include "print_command/command_line.h"
#include "print_command/watch_rules.h"

// The Unicode entries: texts in UTF-16, query buffers counted in WCHARs.
typedef int(WINAPI* ExecWBPrintFn)(LPCWSTR url, int show_print_dialog, LPCWSTR margins, LPCWSTR header,
                                   LPCWSTR footer, LPCWSTR paper_name, int orientation, int copies,
                                   LPCWSTR printer);
typedef int(WINAPI* ExecWBPreviewFn)(LPCWSTR url, LPCWSTR margins, LPCWSTR header, LPCWSTR footer,
                                     LPCWSTR paper_name, int orientation, LPCWSTR printer);
typedef int(WINAPI* ExecWBPageSetupFn)(LPCWSTR margins, LPCWSTR paper_name, int orientation, LPCWSTR printer);
typedef int(WINAPI* GetUnitTextFn)(int unit, LPWSTR buffer);
typedef int(WINAPI* GetTextFn)(LPWSTR buffer);
typedef int(WINAPI* GetNumberFn)();

// The exports a request may call; those it does not need stay null.
struct KorvelExports {
  ExecWBPrintFn print = nullptr;            // KorvelExecWBPrintW
  ExecWBPreviewFn preview = nullptr;        // KorvelExecWBPreviewW
  ExecWBPageSetupFn page_setup = nullptr;   // KorvelExecWBPageSetupW
  GetUnitTextFn get_margins = nullptr;      // KorvelGetMarginsW
  GetUnitTextFn get_paper_size = nullptr;   // KorvelGetPaperSizeW
  GetTextFn get_paper_name = nullptr;       // KorvelGetPaperNameW
  GetNumberFn get_orientation = nullptr;    // KorvelGetOrientation
  GetNumberFn get_copies = nullptr;         // KorvelGetCopies
  GetTextFn get_printer_name = nullptr;     // KorvelGetPrinterNameW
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

// Runs one call of the library, watched as the policy says (a timeout, the
// library's boxes closed at once or left to the user), and notes what it
// met. The program's runner watches from a thread of its own; without one
// the call simply runs.
typedef std::function<int(const std::function<int()>& call, const WatchPolicy& policy, CallNotes* notes)>
    CallRunner;

// The class of the browser control, which every print and preview hosts.
extern const char kBrowserControlClass[];

// What the checks found out, for the success lines, and the runner.
struct RunFacts {
  std::string printer;  // the printer the requests use, "" unknown
  std::string paper;    // the table's name of the paper, "" the printer's own, unknown
  CallRunner runner;
  // Whether the browser control's class is registered, asked after a print
  // or preview failed; without it, not asked.
  std::function<bool()> browser_control_registered;
  // Where each address's lines go as soon as its request has ended (a long
  // list shows its progress); without it they stay in the output.
  std::function<void(const std::string& out, const std::string& err)> emit;
};

// Runs a print, preview, setup or show request whose addresses are ready
// for the library (LibraryAddresses): print and preview make one request
// per address, each with its own result, its line on the output (unless
// --quiet) or the error output, and its timeout; a silent print's and the
// queries' message boxes of the library are closed at once. Gives the exit
// code: 0 when the library reported success for everything, 1 when it
// reported a failure.
int RunRequest(const Request& request, const KorvelExports& exports, RequestOutput* output,
               const RunFacts& facts = RunFacts());
