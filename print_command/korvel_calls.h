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
  ExecWBPreviewFn preview = nullptr;        // KorvelExecWBPreview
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

// What one address's call met besides its result.
struct CallNotes {
  bool timed_out = false;       // it had no result by the timeout and was ended
  bool before_dialog = false;   // it was ended before the request had opened its dialog
  std::string library_message;  // the text of a message box the library showed, or ""
  unsigned long last_error = 0; // the thread's last error after a failed call, 0 none
  std::string last_error_text;  // the system's text for it
};

// Runs one call of the library for one address, ending it once it has taken
// timeout_seconds (0: no limit), and notes what it met. The program's runner
// watches from a thread of its own; without one the call simply runs.
typedef std::function<int(const std::function<int()>& call, int32_t timeout_seconds, CallNotes* notes)> CallRunner;

// What the checks found out, for the success lines, and the runner.
struct RunFacts {
  std::string printer;  // the printer the requests use, "" unknown
  std::string paper;    // the table's name of the paper, "" the printer's own, unknown
  CallRunner runner;
  // Where each address's lines go as soon as its request has ended (a long
  // list shows its progress); without it they stay in the output.
  std::function<void(const std::string& out, const std::string& err)> emit;
};

// Runs a print, preview, setup or show request whose addresses are ready
// for the library (LibraryAddresses): print and preview make one request
// per address, each with its own result, its line on the output (unless
// --quiet) or the error output, and its timeout. Gives the exit code: 0 when
// the library reported success for everything, 1 when it reported a failure.
int RunRequest(const Request& request, const KorvelExports& exports, RequestOutput* output,
               const RunFacts& facts = RunFacts());
