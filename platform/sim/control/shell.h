// Test-only controls of the simulated shell: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_shell.h"

namespace sim {
namespace shell {

struct ExecuteCall {
  HWND owner;
  bool has_verb, has_file, has_parameters, has_directory;
  std::string verb, file, parameters, directory;
  INT show;
};

// A file that exists (paths compare without regard to letter case).
void AddFile(const std::string& path);
// Files whose name ends in `extension` (e.g. ".txt") open with a program.
void Associate(const std::string& extension);
// The result the coming ShellExecuteA calls give, whatever the file: the
// scripted shell. Unscripted, a missing file gives 2, a file no program
// opens 31, an opened one 42.
void SetResult(ULONG_PTR result);
const std::vector<ExecuteCall>& Executions();

}  // namespace shell
}  // namespace sim
