// Settings and log of the stand-in browser control.
//
// Each setting is read afresh when it is used, from an environment variable
// when that is set, else from HKCU\Software\SuiteTests\StandIn (README.md).
#pragma once

#include <windows.h>

#include <string>

namespace standin {

struct Config {
    std::string log_file;      // STANDIN_LOG / LogFile
    std::string refuse;        // STANDIN_REFUSE / RefuseAddress (pattern, * and ?)
    DWORD fail_command = 0;    // STANDIN_FAIL_COMMAND / FailCommand: the Nth command fails
    bool frames_set = false;   // STANDIN_FRAMES / Frames present
    DWORD frames = 0;          //   number of frames to report instead of the page's own
    bool instant = false;      // STANDIN_INSTANT / Instant: no rendering, no spooling
    DWORD delay_ms = 0;        // STANDIN_DELAY_MS / DocumentDelay: wait before completing
};

Config ReadConfig();

// Adds one to the command counter (value CommandCount of the settings key,
// kept there so that tests can reset it) and returns the new count.
DWORD NextCommandNumber();

// Appends one line (a newline is added) to the log file named by the
// settings; does nothing when none is named.
void LogLine(const std::string& line);

// Text helpers shared by the stand-in's parts.
std::string Narrow(const wchar_t* text);    // BSTR / wide text -> ANSI; null is empty
// The browser holds its texts in UTF-16, whatever the code page: the page-setup
// header and footer, and the address, reach the page in any script.
std::string Utf8(const wchar_t* text);              // wide -> UTF-8; null is empty
std::string Utf8FromAnsi(const std::string& text);  // code page -> UTF-8
std::wstring Wide(const std::string& utf8);         // UTF-8 -> wide
bool AnsiHolds(const wchar_t* text);                // the code page has every character, none best-fit
std::string Hex32(unsigned long value);     // 0x%08lX

}  // namespace standin
