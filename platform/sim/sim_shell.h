// Simulated shell: ShellExecuteA opens files that exist with the program
// associated with their extension, records what it was asked and gives the
// shell's result; a test may script the result instead.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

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
