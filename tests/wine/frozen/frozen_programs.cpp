// frozen_programs.exe: programs that stop answering messages, for the test
// and the benchmark of what they cost a print request.
//
//   frozen_programs.exe --freeze EVENT
//       Be one such program: show a top-level window, handle its messages
//       for a moment, set the named event and take no message any more
//       (until ended, or after 10 minutes).
//   frozen_programs.exe N fresh|frozen PROGRAM [ARGS...]
//       Start N of them, then run PROGRAM with ARGS (its output is this
//       program's) while they are fresh (just stopped answering, so the
//       system does not count them hung yet) or frozen for more than 5 s
//       (counted hung); end them, and exit with PROGRAM's exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/wine/frozen/frozen_programs.h"

namespace {

LRESULT CALLBACK FrozenProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(wnd, msg, wp, lp);
}

int Freeze(const char* event_name) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrozenProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "FrozenProgram";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "Frozen program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                           40, 320, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!w) return 1;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(10);
  }
  HANDLE frozen = OpenEventA(EVENT_MODIFY_STATE, FALSE, event_name);
  if (!frozen) return 1;
  SetEvent(frozen);
  CloseHandle(frozen);
  // No message is taken from here on.
  Sleep(10 * 60 * 1000);
  return 0;
}

std::string Quoted(const char* arg) { return std::string("\"") + arg + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--freeze") == 0) return Freeze(argv[2]);
  if (argc < 4 || (std::strcmp(argv[2], "fresh") != 0 && std::strcmp(argv[2], "frozen") != 0)) {
    std::printf("usage: frozen_programs --freeze EVENT | N fresh|frozen PROGRAM [ARGS...]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  char self[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  frozen::FrozenPrograms programs;
  if (!programs.Start(count, self)) {
    std::printf("the frozen programs could not be started\n");
    return 1;
  }
  if (std::strcmp(argv[2], "frozen") == 0) programs.WaitFrozenFor(frozen::kSurelyHungAfterMs);
  std::string line = Quoted(argv[3]);
  for (int i = 4; i < argc; ++i) line += " " + Quoted(argv[i]);
  std::fflush(stdout);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("cannot start %s\n", argv[3]);
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}
