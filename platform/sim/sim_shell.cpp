/*
 * Answers requests to open a file with a Windows-style result code and records the requests that
 * sim::Enter lets through. Without a scripted result, the file must be among the added paths and
 * its extension among the associated ones. Once set, a scripted result holds for later calls until
 * the reset. Paths and extensions are lowered both when stored and when looked up.
 */
#include "platform/sim/control/shell.h"

#include <algorithm>
#include <set>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"

namespace {

struct Shell {
  bool scripted = false;
  ULONG_PTR result = 0;
  std::set<std::string> files;       // lower case
  std::set<std::string> extensions;  // lower case, with the dot
  std::vector<sim::shell::ExecuteCall> calls;
};

Shell& Sh() {
  static Shell s;
  return s;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { Sh() = Shell(); });
  }
} reset_hook;

std::string Lower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

// What the shell gives for opening a file, unscripted.
ULONG_PTR OpenResult(const std::string& file) {
  const std::string path = Lower(file);
  if (!Sh().files.count(path)) return SE_ERR_FNF;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  // A dot in a folder name is no extension: in c:\v1.2\readme it comes before the last slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return SE_ERR_NOASSOC;
  // ShellExecuteA reports success with a value above 32, which 42 satisfies.
  return Sh().extensions.count(path.substr(dot)) ? 42 : SE_ERR_NOASSOC;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show) {
  if (sim::Enter("ShellExecuteA", file ? file : "(null)"))
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(ERROR_FILE_NOT_FOUND));
  // Recorded before the result is known, so refused opens are listed too. Null arguments become
  // empty strings, and the flags tell the two apart.
  Sh().calls.push_back({owner, verb != nullptr, file != nullptr, parameters != nullptr,
                        directory != nullptr, verb ? verb : "", file ? file : "",
                        parameters ? parameters : "", directory ? directory : "", show});
  const ULONG_PTR result = Sh().scripted ? Sh().result : OpenResult(file ? file : "");
  return reinterpret_cast<HINSTANCE>(result);
}

namespace sim {
namespace shell {
void AddFile(const std::string& path) { Sh().files.insert(Lower(path)); }
void Associate(const std::string& extension) { Sh().extensions.insert(Lower(extension)); }
void SetResult(ULONG_PTR result) {
  Sh().scripted = true;
  Sh().result = result;
}
const std::vector<ExecuteCall>& Executions() { return Sh().calls; }
}  // namespace shell
}  // namespace sim
