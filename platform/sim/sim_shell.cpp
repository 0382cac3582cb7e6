/*
 * Answers ShellExecuteA and ShellExecuteW from sets of known files and associated extensions,
 * without starting a program. Both go through Execute, which converts the arguments to UTF-16,
 * records the call, and takes the result from the test's script if one is set, or else from
 * OpenResult. The functions in sim::shell fill and read the same state, which a reset replaces
 * with a fresh one.
 */
#include "platform/sim/control/shell.h"

#include <algorithm>
#include <set>

#include "platform/sim/control/core.h"
#include "platform/sim/control/system.h"

namespace {

using sim::text::NoCase;

struct Shell {
  bool scripted = false;
  ULONG_PTR result = 0;
  std::set<std::u16string, NoCase> files;
  std::set<std::u16string, NoCase> extensions;  // with the dot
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

// What the shell gives for opening a file, unscripted.
ULONG_PTR OpenResult(const std::u16string& path) {
  if (!Sh().files.count(path)) return SE_ERR_FNF;
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"\\/");
  // A dot counts as an extension only in the last path component: in C:\a.b\readme the last dot is
  // at 4 and the last slash at 6, so the result is SE_ERR_NOASSOC.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return SE_ERR_NOASSOC;
  // The key keeps its dot, so an extension registered without one cannot match. ShellExecute
  // reports success with a value above 32, hence 42.
  return Sh().extensions.count(path.substr(dot)) ? 42 : SE_ERR_NOASSOC;
}

std::u16string WideOf(LPCSTR s) { return sim::text::FromAnsi(s ? s : ""); }
std::u16string WideOf(LPCWSTR s) { return sim::text::Of(s); }

template <typename Char>
HINSTANCE Execute(const char* function, HWND owner, const Char* verb, const Char* file, const Char* parameters,
                  const Char* directory, INT show, bool wide) {
  const std::u16string file_w = WideOf(file);
  // A call stopped here returns before it is recorded, so it does not show up in Executions.
  if (sim::Enter(function, file ? sim::text::ToAnsi(file_w) : "(null)"))
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(ERROR_FILE_NOT_FOUND));
  // The flags keep a null argument apart from an empty one, since WideOf turns both into empty
  // text.
  sim::shell::ExecuteCall call{owner,
                               verb != nullptr,
                               file != nullptr,
                               parameters != nullptr,
                               directory != nullptr,
                               sim::text::ToAnsi(WideOf(verb)),
                               sim::text::ToAnsi(file_w),
                               sim::text::ToAnsi(WideOf(parameters)),
                               sim::text::ToAnsi(WideOf(directory)),
                               show,
                               WideOf(verb),
                               file_w,
                               WideOf(parameters),
                               WideOf(directory),
                               wide};
  Sh().calls.push_back(call);
  const ULONG_PTR result = Sh().scripted ? Sh().result : OpenResult(file_w);
  return reinterpret_cast<HINSTANCE>(result);
}

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show) {
  return Execute("ShellExecuteA", owner, verb, file, parameters, directory, show, false);
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show) {
  // A stub on the 95/98 family: its result says "out of memory" (0).
  if (sim::sys::WideStub("ShellExecuteW")) return nullptr;
  return Execute("ShellExecuteW", owner, verb, file, parameters, directory, show, true);
}

namespace sim {
namespace shell {
void AddFile(const sim::text::Text& path) { Sh().files.insert(path.wide()); }
void Associate(const sim::text::Text& extension) { Sh().extensions.insert(extension.wide()); }
void SetResult(ULONG_PTR result) {
  // A separate flag lets a test script 0 as a result too; it holds until the next reset.
  Sh().scripted = true;
  Sh().result = result;
}
const std::vector<ExecuteCall>& Executions() { return Sh().calls; }
}  // namespace shell
}  // namespace sim
