// The platform's Unicode functions KorvelPrint calls, bound by name when it
// starts, all in this one place. KorvelPrint holds its texts as UTF-8 and
// passes them to these whole. Windows 95/98 lack some of them, or have them
// as stubs that fail with ERROR_CALL_NOT_IMPLEMENTED (NT 4.0 has them all):
// there each call falls back to the ANSI function, its texts converted
// through the ANSI code page (a character outside it then cannot be named,
// as on those systems anywhere). Built for Windows alone, into the program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/win.h"

// The Unicode functions, each null where the system does not export it.
struct WideFunctions {
  decltype(&::GetCommandLineW) GetCommandLineW = nullptr;
  decltype(&::GetModuleFileNameW) GetModuleFileNameW = nullptr;
  decltype(&::LoadLibraryW) LoadLibraryW = nullptr;
  decltype(&::GetFileAttributesW) GetFileAttributesW = nullptr;
  decltype(&::CreateFileW) CreateFileW = nullptr;
  decltype(&::GetFullPathNameW) GetFullPathNameW = nullptr;
  decltype(&::GetProfileStringW) GetProfileStringW = nullptr;
  decltype(&::FormatMessageW) FormatMessageW = nullptr;
  decltype(&::WriteConsoleW) WriteConsoleW = nullptr;
  decltype(&::SendMessageTimeoutW) SendMessageTimeoutW = nullptr;
  decltype(&::EnumPrintersW) EnumPrintersW = nullptr;
  decltype(&::OpenPrinterW) OpenPrinterW = nullptr;
  decltype(&::GetPrinterW) GetPrinterW = nullptr;
  decltype(&::SetPrinterW) SetPrinterW = nullptr;
  decltype(&::DeviceCapabilitiesW) DeviceCapabilitiesW = nullptr;
};

// The table, bound on first use.
const WideFunctions& Wide();

// True when a Unicode function failed because the system only has its stub
// (the thread's last error says so): the ANSI function is to be called instead.
bool WideUnimplemented();


// The arguments after the program's name, as UTF-8: the Unicode command
// line split as the runtime splits argv, else the runtime's own argv in the
// ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// This program's path, "" when the system does not tell it.
std::string ProgramPath();
HMODULE LoadLibraryUtf8(const std::string& path);
// GetFileAttributes: INVALID_FILE_ATTRIBUTES with the thread's last error on failure.
DWORD FileAttributesUtf8(const std::string& path);
// CreateFile for reading, shared with readers and writers: INVALID_HANDLE_VALUE on failure.
HANDLE OpenForReadingUtf8(const std::string& path);
// The platform's absolute form of a path, or the path as given when it has none.
std::string FullPathUtf8(const std::string& path);
// A value of the profile's section, "" when missing.
std::string ProfileStringUtf8(const char* section, const char* key);
// The system's text for an error code, without its line break.
std::string SystemTextUtf8(DWORD code);
// A window's text, asked of its thread with a bound of timeout_ms ("" when
// it does not answer in time).
std::string WindowTextUtf8(HWND window, UINT timeout_ms);

// Writes to standard output or standard error (`which`: STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE, `stream` the runtime's stream of it): to a console as
// Unicode, so any script shows; to a file or a pipe as UTF-8.
void WriteOutput(DWORD which, FILE* stream, const std::string& utf8);
