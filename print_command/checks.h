// KorvelPrint's own checks of a request against the machine, made before it
// asks the library for anything: the printer is installed, it has the paper,
// the margins leave room on that paper, every local file can be read. Plain
// functions of values; what the machine says comes in a MachineFacts, which
// the program fills from the spooler, the driver and the file system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "print_command/addresses.h"
#include "print_command/command_line.h"

// A printer's papers as its driver gives them.
struct PrinterPapers {
  bool listed = false;              // false: the driver gives no list; nothing is checked against it
  std::vector<int32_t> codes;       // device-mode paper codes, in the driver's order
  int32_t default_code = 0;         // the printer's default paper, 0 when unknown
};

enum class FileState { kReadable, kMissing, kFolder, kUnreadable };

struct FileFacts {
  FileState state = FileState::kReadable;
  std::string why;  // the system's reason for kUnreadable
};

// What the system's error on looking for a file says of it: kMissing where
// nothing is there to read (no such file, folder, drive, server or share,
// or a name no file can have), else kUnreadable.
FileState FileStateOfError(unsigned long error);

struct MachineFacts {
  // The installed printers, local and connections, as the spooler lists
  // them. False, with *why, when the spooler gives no list.
  std::function<bool(std::vector<std::string>* names, std::string* why)> printers;
  // The default printer's name, "" for none.
  std::function<std::string()> default_printer;
  std::function<PrinterPapers(const std::string& printer)> papers;
  // A local file named by its absolute path.
  std::function<FileFacts(const std::string& path)> file;
};

// The outcome of the checks: 0 when the request may go on, else the exit
// code (2 a usage error, 1 when the machine could not be asked) and one line.
struct CheckResult {
  int exit_code = 0;
  std::string error;
};

// Checks a print, preview, setup or papers request, whose addresses are
// ready for the library (`given`: the same as the command line or a --from
// list named them, a problem of one named with its list and line), and
// fills what the success lines name: the printer as the spooler spells it
// (it replaces the name given, compared as the spooler compares, letter case
// aside) or the default printer, and the paper by the table's name or the
// printer's own paper.
CheckResult CheckRequest(Request* request, const std::vector<GivenAddress>& given, const MachineFacts& machine,
                         std::string* printer_used, std::string* paper_used);

// The installed printers for the printers command, one a line, the default
// one marked "* " and every other "  ".
std::string PrintersText(const std::vector<std::string>& names, const std::string& default_printer);

// The table's names of the papers in a driver's list, one a line, in the
// driver's order, each once.
std::string PapersText(const std::vector<int32_t>& codes);
