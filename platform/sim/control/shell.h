// Test-only controls of the simulated shell: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/control/text.h"
#include "platform/sim/sim_shell.h"

namespace sim {
namespace shell {

struct ExecuteCall {
  HWND owner;
  bool has_verb, has_file, has_parameters, has_directory;
  std::string verb, file, parameters, directory;  // in the ANSI code page
  INT show;
  std::u16string verb_w, file_w, parameters_w, directory_w;  // as given
  bool wide;  // ShellExecuteW was asked
};

// A file that exists (paths compare without regard to letter case), its path
// in the ANSI code page or in UTF-16.
void AddFile(const sim::text::Text& path);
// Files whose name ends in `extension` (e.g. ".txt") open with a program.
void Associate(const sim::text::Text& extension);
// The result the coming ShellExecuteA calls give, whatever the file: the
// scripted shell. Unscripted, a missing file gives 2, a file no program
// opens 31, an opened one 42.
void SetResult(ULONG_PTR result);
const std::vector<ExecuteCall>& Executions();

}  // namespace shell
}  // namespace sim
