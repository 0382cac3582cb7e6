// Programs on the desktop that have stopped answering messages, for the
// tests and the benchmark of what such a program costs a print request.
// Each is a copy of frozen_programs.exe started with --freeze: a top-level
// window shown, its messages handled for a moment, then none taken any more,
// as a program caught in a long computation. The system counts a window hung
// once its thread has taken no message for 5 s.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace frozen {

// How long a thread must take no message for the system to count its
// windows hung, and a margin past it.
constexpr DWORD kHungAfterMs = 5000;
constexpr DWORD kSurelyHungAfterMs = kHungAfterMs + 700;

class FrozenPrograms {
 public:
  FrozenPrograms() = default;
  FrozenPrograms(const FrozenPrograms&) = delete;
  FrozenPrograms& operator=(const FrozenPrograms&) = delete;
  // Ends exactly the programs it started.
  ~FrozenPrograms() { EndAll(); }

  // Starts `count` frozen programs from `exe` and waits until each has shown
  // its window and stopped answering. False when one could not be started
  // or did not get that far within 20 s.
  bool Start(int count, const std::string& exe) {
    for (int i = 0; i < count; ++i) {
      const std::string event_name = "frozen_program_" + std::to_string(GetCurrentProcessId()) + "_" +
                                     std::to_string(programs_.size());
      HANDLE frozen = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
      if (!frozen) return false;
      std::string line = "\"" + exe + "\" --freeze " + event_name;
      STARTUPINFOA si = {};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi = {};
      if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(frozen);
        return false;
      }
      CloseHandle(pi.hThread);
      programs_.push_back(pi.hProcess);
      HANDLE both[2] = {frozen, pi.hProcess};
      const DWORD woke = WaitForMultipleObjects(2, both, FALSE, 20000);
      CloseHandle(frozen);
      if (woke != WAIT_OBJECT_0) return false;
      frozen_at_ = GetTickCount();
    }
    return true;
  }

  // Milliseconds since the last one started stopped answering.
  DWORD FrozenForMs() const { return GetTickCount() - frozen_at_; }

  // Waits until every program has taken no message for `ms`.
  void WaitFrozenFor(DWORD ms) const {
    const DWORD frozen_for = FrozenForMs();
    if (frozen_for < ms) Sleep(ms - frozen_for);
  }

  int count() const { return static_cast<int>(programs_.size()); }

  void EndAll() {
    for (HANDLE process : programs_) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    programs_.clear();
  }

 private:
  std::vector<HANDLE> programs_;
  DWORD frozen_at_ = 0;
};

}  // namespace frozen
