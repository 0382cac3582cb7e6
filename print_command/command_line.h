// KorvelPrint's command line: what a call asks for, read from its arguments,
// and the texts it shows about itself. Plain functions of values; nothing
// here reaches the library or the platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Command { kPrint, kPreview, kSetup, kShow, kHelp, kVersion };

// One call of the program, in the form the library's exports take it.
struct Request {
  Command command = Command::kHelp;
  // As given; made absolute (LibraryAddresses) before they reach the library.
  std::vector<std::string> addresses;
  std::string printer;
  std::string paper;
  std::string margins;  // "left|right|top|bottom" in hundredths of an inch, or empty
  std::string header;
  std::string footer;
  int32_t orientation = 1;  // 2 landscape, 1 portrait
  int32_t copies = 1;
  bool dialog = false;  // print through the print dialog
  int32_t unit = 2;     // of the margins and the paper size that setup and show write
};

struct ParsedCommandLine {
  bool ok = false;
  Request request;
  std::string error;  // one line saying what is wrong, when not ok
};

// The arguments after the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Inches as the page-setup dialog shows them ("0.75", "1", ".5") in whole
// hundredths, rounded to the nearest (half a hundredth up). False, with the
// reason in *why, for a text that is not a plain decimal number, a negative
// one, or one too large for the library's 32-bit thousandths.
bool InchesToHundredths(const std::string& text, int32_t* hundredths, std::string* why);

// The library's margins text from four lengths in hundredths of an inch.
// All four parts are always written: the library gives the last part it finds
// to the bottom margin.
std::string MarginsText(int32_t left, int32_t right, int32_t top, int32_t bottom);

// The synopsis and options, shown with a usage error and by --help.
std::string UsageText();
// --help: the usage, the exit codes and the paper names.
std::string HelpText();
// --version.
std::string VersionText();
