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
#include "print_command/korvel_calls.h"
#include "print_command/machine_win.h"

// The pointer types KorvelPrint calls through are the header's declarations.
static_assert(std::is_same<ExecWBPrintFn, decltype(&KorvelExecWBPrint)>::value, "KorvelExecWBPrint");
static_assert(std::is_same<ExecWBPrintFn, decltype(&KorvelExecWBPrintList)>::value, "KorvelExecWBPrintList");
static_assert(std::is_same<ExecWBPreviewFn, decltype(&KorvelExecWBPreview)>::value, "KorvelExecWBPreview");
static_assert(std::is_same<ExecWBPreviewFn, decltype(&KorvelExecWBPreviewList)>::value, "KorvelExecWBPreviewList");
static_assert(std::is_same<ExecWBPageSetupFn, decltype(&KorvelExecWBPageSetup)>::value, "KorvelExecWBPageSetup");
static_assert(std::is_same<GetUnitTextFn, decltype(&KorvelGetMargins)>::value, "KorvelGetMargins");
static_assert(std::is_same<GetUnitTextFn, decltype(&KorvelGetPaperSize)>::value, "KorvelGetPaperSize");
static_assert(std::is_same<GetTextFn, decltype(&KorvelGetPaperName)>::value, "KorvelGetPaperName");
static_assert(std::is_same<GetNumberFn, decltype(&KorvelGetOrientation)>::value, "KorvelGetOrientation");
static_assert(std::is_same<GetNumberFn, decltype(&KorvelGetCopies)>::value, "KorvelGetCopies");
static_assert(std::is_same<GetTextFn, decltype(&KorvelGetPrinterName)>::value, "KorvelGetPrinterName");

namespace {

// Korvel.dll, loaded for the length of the request. Only this program, built
// for Windows alone, loads a module, so its owner lives here.
struct LibraryCloser {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueLibrary = UniqueHandle<HMODULE, LibraryCloser>;

// The folder of this program, with its trailing backslash.
std::string ProgramFolder() {
  std::vector<char> path(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size() - 1) break;
    path.resize(path.size() * 2);  // cut off: try a larger buffer
  }
  std::string folder(path.data());
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The platform's absolute form of a path, or the path as given when it has none.
std::string FullPath(const std::string& path) {
  const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<char> full(needed + 1);
  const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return n == 0 || n >= full.size() ? path : std::string(full.data(), n);
}

void Write(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args);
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
  if (!request.from.empty()) {
    std::string text, why;
    if (!ReadAddressFile(request.from, &text, &why))
      return UsageError("--from: cannot read " + Quoted(request.from) + " (" + why + ")");
    if (!AddressesFromText(text, &request.addresses, &why))
      return UsageError("--from: " + Quoted(request.from) + " " + why);
    if (request.addresses.empty()) return UsageError("--from: " + Quoted(request.from) + " names no address");
  }
  const std::vector<std::string> given = request.addresses;
  request.addresses = LibraryAddresses(given, FullPath);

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
  UniqueLibrary library(LoadLibraryA(dll.c_str()));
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
