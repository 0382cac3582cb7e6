/*
 * Answers run-time lookups of system functions from a fixed table of libraries. GetModuleHandleA
 * turns a library's file name into its place in the table, cast to a handle; GetProcAddress counts
 * back to the same entry and looks the function up there. modules::Remove takes a function away
 * without touching the table: it notes the pair in a set that GetProcAddress checks, and a
 * simulation reset empties that set.
 */
#include "platform/sim/control/modules.h"

#include <map>
#include <set>
#include <utility>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"
#include "platform/sim/sim_windows.h"

namespace {

// Functions of differing signatures share one table this way; a caller must cast the result back
// to the function's real type before calling it.
template <typename Fn>
FARPROC AsProc(Fn fn) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

using Exports = std::map<std::string, FARPROC>;

// The functions a program may look up by name, by library. Programs import
// the rest of what they call; these are the ones not every system has.
const std::map<std::string, Exports>& Libraries() {
  static const std::map<std::string, Exports> libraries = {
      {"advapi32.dll",
       {{"RegQueryValueExW", AsProc(&RegQueryValueExW)},
        {"RegSetValueExW", AsProc(&RegSetValueExW)},
        {"RegEnumValueW", AsProc(&RegEnumValueW)},
        {"RegDeleteValueW", AsProc(&RegDeleteValueW)},
        {"GetUserNameW", AsProc(&GetUserNameW)},
        {"OpenProcessToken", AsProc(&OpenProcessToken)},
        {"GetTokenInformation", AsProc(&GetTokenInformation)},
        {"ConvertSidToStringSidA", AsProc(&ConvertSidToStringSidA)},
        {"ConvertStringSecurityDescriptorToSecurityDescriptorA",
         AsProc(&ConvertStringSecurityDescriptorToSecurityDescriptorA)}}},
      {"kernel32.dll",
       {{"GetProfileStringW", AsProc(&GetProfileStringW)},
        {"WriteProfileStringW", AsProc(&WriteProfileStringW)},
        {"FormatMessageW", AsProc(&FormatMessageW)},
        {"GetModuleFileNameW", AsProc(&GetModuleFileNameW)},
        {"lstrlenW", AsProc(&lstrlenW)}}},
      {"user32.dll",
       {{"MessageBoxW", AsProc(&MessageBoxW)}, {"SendMessageTimeoutW", AsProc(&SendMessageTimeoutW)}}},
      {"winspool.drv",
       {{"OpenPrinterW", AsProc(&OpenPrinterW)},
        {"GetPrinterW", AsProc(&GetPrinterW)},
        {"SetPrinterW", AsProc(&SetPrinterW)},
        {"DocumentPropertiesW", AsProc(&DocumentPropertiesW)},
        {"EnumJobsW", AsProc(&EnumJobsW)}}},
      {"comdlg32.dll", {{"PageSetupDlgW", AsProc(&PageSetupDlgW)}}},
      {"shell32.dll", {{"ShellExecuteW", AsProc(&ShellExecuteW)}}},
  };
  return libraries;
}

// A library's handle: its position in the table, counted from one.
const std::pair<const std::string, Exports>* LibraryOf(HMODULE module) {
  // The table is a sorted map, so handle 3 counts down 2, 1, 0 and stops at kernel32.dll. A null
  // handle wraps round to a huge number, and kProgram is far beyond the last entry: both give
  // null.
  size_t index = reinterpret_cast<size_t>(module);
  for (const auto& library : Libraries())
    if (--index == 0) return &library;
  return nullptr;
}

// Pairs of library and function; the library is in lower case to match the table's keys, the
// function spelled as it was given.
std::set<std::pair<std::string, std::string>>& Removed() {
  static std::set<std::pair<std::string, std::string>> removed;
  return removed;
}

// The program's own module.
const HMODULE kProgram = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x400000));

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { Removed().clear(); });
  }
} reset_hook;

std::string Lower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (sim::Enter("GetModuleHandleA", name ? name : "(null)")) return nullptr;
  if (!name) return kProgram;
  size_t index = 0;
  for (const auto& library : Libraries()) {
    ++index;
    if (library.first == Lower(name)) return reinterpret_cast<HMODULE>(index);
  }
  sim::SetError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (sim::Enter("GetProcAddress", name ? name : "(null)")) return nullptr;
  const auto* library = LibraryOf(module);
  if (library && name) {
    auto it = library->second.find(name);
    // Unlike the library's name, the function's must match in letter case.
    if (it != library->second.end() && !Removed().count({library->first, name})) return it->second;
  }
  sim::SetError(library ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
  return nullptr;
}

namespace sim {
namespace modules {
// A pair the table does not have is noted too, and changes nothing.
void Remove(const std::string& library, const std::string& function) {
  Removed().insert({Lower(library), function});
}
}  // namespace modules
}  // namespace sim
