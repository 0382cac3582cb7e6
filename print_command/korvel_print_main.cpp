// KorvelPrint.exe: print, preview, page-setup or query requests of
// Korvel.dll, for scripts. It checks what a call names against the machine
// first (printer, paper, margins, files), then loads the Korvel.dll that lies
// beside it and binds the exports by name, as a host does.
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/owners.h"
#include "platform/win.h"

#include "include/korvel.h"
#include "print_command/addresses.h"
#include "print_command/checks.h"
#include "print_command/command_line.h"
#include "print_command/from_list.h"
#include "print_command/korvel_calls.h"
#include "print_command/machine_win.h"
#include "print_command/wide_calls.h"

// The pointer types KorvelPrint calls through are the header's declarations.
static_assert(std::is_same<ExecWBPrintFn, decltype(&KorvelExecWBPrintW)>::value, "KorvelExecWBPrintW");
static_assert(std::is_same<ExecWBPreviewFn, decltype(&KorvelExecWBPreviewW)>::value, "KorvelExecWBPreviewW");
static_assert(std::is_same<ExecWBPageSetupFn, decltype(&KorvelExecWBPageSetupW)>::value, "KorvelExecWBPageSetupW");
static_assert(std::is_same<GetUnitTextFn, decltype(&KorvelGetMarginsW)>::value, "KorvelGetMarginsW");
static_assert(std::is_same<GetUnitTextFn, decltype(&KorvelGetPaperSizeW)>::value, "KorvelGetPaperSizeW");
static_assert(std::is_same<GetTextFn, decltype(&KorvelGetPaperNameW)>::value, "KorvelGetPaperNameW");
static_assert(std::is_same<GetNumberFn, decltype(&KorvelGetOrientation)>::value, "KorvelGetOrientation");
static_assert(std::is_same<GetNumberFn, decltype(&KorvelGetCopies)>::value, "KorvelGetCopies");
static_assert(std::is_same<GetTextFn, decltype(&KorvelGetPrinterNameW)>::value, "KorvelGetPrinterNameW");

namespace {

// Korvel.dll, loaded for the length of the request. Only this program, built
// for Windows alone, loads a module, so its owner lives here.
struct LibraryCloser {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueLibrary = UniqueHandle<HMODULE, LibraryCloser>;

// The folder of this program, with its trailing backslash.
std::string ProgramFolder() {
  const std::string path = ProgramPath();
  return path.substr(0, path.find_last_of('\\') + 1);
}

void Write(FILE* stream, const std::string& text) {
  WriteOutput(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, stream, text);
}

int UsageError(const std::string& why) {
  Write(stderr, "KorvelPrint: " + why + "\n" + UsageText());
  return 2;
}

// The library's file name without its extension: the caption of its messages.
std::string CaptionOf(const std::string& dll) {
  const std::string file = dll.substr(dll.find_last_of('\\') + 1);
  return file.substr(0, file.find_last_of('.'));
}

// The addresses of a --from list after those of the command line, each
// named by its list and line; a list's relative paths are its folder's
// (standard input's are the current folder's). 0, or the exit code of a
// usage error already written.
int AddListAddresses(const std::string& from, std::vector<GivenAddress>* given) {
  std::string bytes, why;
  if (!ReadAddressFile(from, &bytes, &why))
    return UsageError("--from: cannot read " + Quoted(from) + " (" + why + ")");
  const DecodedList list = DecodeList(bytes, [](const std::string& ansi) { return Utf8FromCodePage(ansi); });
  if (!list.ok) return UsageError("--from: " + Quoted(from) + " " + list.why);
  const std::vector<ListEntry> entries = ListEntries(list.text);
  if (entries.empty()) return UsageError("--from: " + Quoted(from) + " names no address");
  const std::string path = from == "-" ? from : FullPathUtf8(from);
  const std::string folder = from == "-" ? std::string() : FolderOf(path);
  for (const ListEntry& e : entries) given->push_back({e.address, ListOrigin(path, e.line), folder});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Wide();  // bound before the watch's thread can ask for it
  const ParsedCommandLine parsed = ParseCommandLine(ProgramArguments(argc, argv));
  if (!parsed.ok) return UsageError(parsed.error);
  Request request = parsed.request;
  if (request.command == Command::kHelp) {
    Write(stdout, HelpText());
    return 0;
  }
  if (request.command == Command::kVersion) {
    Write(stdout, VersionText());
    return 0;
  }
  const MachineFacts machine = PlatformMachine();
  if (request.command == Command::kPrinters) {
    std::vector<std::string> names;
    std::string why;
    if (!machine.printers(&names, &why)) {
      Write(stderr, "KorvelPrint: the spooler does not list its printers (" + why + ")\n");
      return 1;
    }
    Write(stdout, PrintersText(names, machine.default_printer()));
    return 0;
  }
  std::vector<GivenAddress> given;
  for (const std::string& a : request.addresses) given.push_back({a, "", ""});
  if (!request.from.empty()) {
    const int code = AddListAddresses(request.from, &given);
    if (code != 0) return code;
  }
  request.addresses = LibraryAddresses(given, FullPathUtf8);

  RunFacts facts;
  if (request.command != Command::kShow && request.command != Command::kJournal) {
    const CheckResult checked = CheckRequest(&request, given, machine, &facts.printer, &facts.paper);
    if (checked.exit_code == 2) return UsageError(checked.error);
    if (checked.exit_code != 0) {
      Write(stderr, "KorvelPrint: " + checked.error + "\n");
      return checked.exit_code;
    }
  }
  if (request.command == Command::kPapers) {
    if (facts.printer.empty()) {
      Write(stderr, "KorvelPrint: papers: no printer named and no default printer\n");
      return 1;
    }
    const PrinterPapers papers = machine.papers(facts.printer);
    if (!papers.listed) {
      Write(stderr, "KorvelPrint: papers: the driver of " + Quoted(facts.printer) + " gives no list of papers\n");
      return 1;
    }
    Write(stdout, PapersText(papers.codes));
    return 0;
  }

  // Beside this program only: neither the current folder nor the PATH can
  // put another Korvel.dll in its place.
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    Write(stderr, "KorvelPrint: cannot tell the folder of KorvelPrint.exe, where Korvel.dll lies\n");
    return 1;
  }
  const std::string dll = folder + "Korvel.dll";
  UniqueLibrary library(LoadLibraryUtf8(dll));
  HMODULE korvel = library.get();
  if (!korvel) {
    const DWORD code = GetLastError();
    Write(stderr, "KorvelPrint: cannot load " + dll + " (error " + std::to_string(code) + ": " + SystemText(code) +
                      ")\n");
    return 1;
  }
  KorvelExports exports;
  const std::string missing = BindExports(request, [korvel](const char* name) {
    return reinterpret_cast<AnyFn>(GetProcAddress(korvel, name));
  }, &exports);
  if (!missing.empty()) {
    Write(stderr, "KorvelPrint: " + dll + " has no export " + missing + "\n");
    return 1;
  }
  facts.runner = WatchedCalls(CaptionOf(dll));
  facts.browser_control_registered = BrowserControlRegistered;
  facts.emit = [](const std::string& out, const std::string& err) {
    Write(stdout, out);
    Write(stderr, err);
  };
  RequestOutput output;
  const int code = RunRequest(request, exports, &output, facts);
  Write(stdout, output.out);
  Write(stderr, output.err);
  return code;
}
