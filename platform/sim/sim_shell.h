// Simulated shell: ShellExecuteA records what it was asked and gives the
// result that a test chose.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_types.h"

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

namespace sim {
namespace shell {

struct ExecuteCall {
  HWND owner;
  bool has_verb, has_file, has_parameters, has_directory;
  std::string verb, file, parameters, directory;
  INT show;
};

// The result the coming ShellExecuteA calls give (default 42: started).
void SetResult(ULONG_PTR result);
const std::vector<ExecuteCall>& Executions();

}  // namespace shell
}  // namespace sim
