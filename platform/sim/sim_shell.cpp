#include "platform/sim/sim_shell.h"

#include "platform/sim/sim_core.h"

namespace {

struct Shell {
  ULONG_PTR result = 42;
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

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show) {
  if (sim::Enter("ShellExecuteA", file ? file : "(null)"))
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(ERROR_FILE_NOT_FOUND));
  Sh().calls.push_back({owner, verb != nullptr, file != nullptr, parameters != nullptr,
                        directory != nullptr, verb ? verb : "", file ? file : "",
                        parameters ? parameters : "", directory ? directory : "", show});
  return reinterpret_cast<HINSTANCE>(Sh().result);
}

namespace sim {
namespace shell {
void SetResult(ULONG_PTR result) { Sh().result = result; }
const std::vector<ExecuteCall>& Executions() { return Sh().calls; }
}  // namespace shell
}  // namespace sim
