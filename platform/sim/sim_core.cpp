/*
 * Keeps the books that the simulated calls share: a call log, injected failures, a ledger of held
 * resources, a virtual clock and a last error for each thread. A simulated call starts with Enter,
 * which logs it and says whether it must fail; Acquire and Release then keep the ledger that Leaks
 * reads at the end. Reset empties this state and runs the hooks that other parts have registered.
 */
#include "platform/sim/control/core.h"

#include <sstream>

#include "platform/sim/control/process.h"

namespace sim {
namespace {

struct Failure {
  std::string name;  // empty: any call
  int remaining;     // calls still to pass before the failing one; -1 = every call
  bool from_then_on; // once it has failed, every later call fails too
};

struct Held {
  std::string what;
  int process;  // the process that obtained it
};

struct State {
  std::vector<Call> calls;
  std::vector<Failure> failures;
  std::map<std::pair<int, const void*>, Held> held;
  std::vector<std::string> faults;
  uint64_t clock = 0;
  std::map<int, DWORD> last_error;  // per thread
  uintptr_t next_handle = 0x10000;
};

State& S() {
  static State s;
  return s;
}

// A static inside the function, so it exists whenever another file's global registers a hook
// during start-up.
std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

const char* ResName(Res kind) {
  switch (kind) {
    case Res::Key: return "registry key";
    case Res::Printer: return "printer handle";
    case Res::GlobalBlock: return "global block";
    case Res::LocalBlock: return "local block";
    case Res::DC: return "device context";
    case Res::GdiObject: return "GDI object";
    case Res::ComRef: return "COM reference";
    case Res::Window: return "window";
    case Res::Kernel: return "kernel handle";
  }
  return "?";
}

}  // namespace

// Each matching rule counts the call, even when another has already failed it. FailCall("X", 3)
// stores 2: two calls pass, bringing it to 0, and the third fails and removes the rule. Failed
// calls are in the log too, as logging comes first.
bool Enter(const char* name, const std::string& detail) {
  State& s = S();
  s.calls.push_back({name, detail});
  bool fail = false;
  for (auto it = s.failures.begin(); it != s.failures.end();) {
    if (it->name.empty() || it->name == name) {
      if (it->remaining < 0) {
        fail = true;
      } else if (it->remaining == 0) {
        fail = true;
        if (it->from_then_on) {
          it->remaining = -1;
        } else {
          it = s.failures.erase(it);
          continue;
        }
      } else {
        --it->remaining;
      }
    }
    ++it;
  }
  return fail;
}

// Zero or less fails each call of that name until the rules are cleared, while the two functions
// below ignore such a number.
void FailCall(const std::string& name, int nth) {
  S().failures.push_back({name, nth <= 0 ? -1 : nth - 1, false});
}

void FailNthCall(int nth) {
  if (nth > 0) S().failures.push_back({std::string(), nth - 1, false});
}

void FailFromNthCall(int nth) {
  if (nth > 0) S().failures.push_back({std::string(), nth - 1, true});
}

void ClearFailures() { S().failures.clear(); }

const std::vector<Call>& Calls() { return S().calls; }
void ClearCalls() { S().calls.clear(); }

int CountCalls(const std::string& name) {
  int n = 0;
  for (const Call& c : S().calls) n += (c.name == name);
  return n;
}

std::vector<std::string> CallDetails(const std::string& name) {
  std::vector<std::string> out;
  for (const Call& c : S().calls)
    if (c.name == name) out.push_back(c.detail);
  return out;
}

// Acquiring the same handle and kind again replaces the entry, so a single Release clears it.
void Acquire(Res kind, const void* handle, const std::string& what) {
  S().held[{static_cast<int>(kind), handle}] = Held{what, proc::Current()};
}

// False when nothing was held under that kind and handle, as on a second release.
bool Release(Res kind, const void* handle) {
  return S().held.erase({static_cast<int>(kind), handle}) == 1;
}

int Outstanding(Res kind) {
  int n = 0;
  for (const auto& h : S().held) n += (h.first.first == static_cast<int>(kind));
  return n;
}

void Fault(const std::string& what) {
  S().calls.push_back({"sim:Fault", what});
  S().faults.push_back(what);
}

std::string Leaks() {
  std::ostringstream out;
  for (const std::string& f : S().faults) out << "fault: " << f << "\n";
  for (const auto& h : S().held)
    out << ResName(static_cast<Res>(h.first.first)) << " " << h.first.second
        << (h.second.what.empty() ? "" : " (" + h.second.what + ")") << "\n";
  return out.str();
}

uint64_t Now() { return S().clock; }
void Advance(uint64_t ms) { S().clock += ms; }

void SetError(DWORD code) { S().last_error[proc::CurrentThread()] = code; }
DWORD GetError() { return S().last_error[proc::CurrentThread()]; }

void RegisterReset(std::function<void()> fn) { ResetHooks().push_back(std::move(fn)); }

// next_handle keeps counting, so handles from before a reset are not given out again.
void Reset() {
  State& s = S();
  s.calls.clear();
  s.failures.clear();
  s.held.clear();
  s.faults.clear();
  s.clock = 0;
  s.last_error.clear();
  for (auto& fn : ResetHooks()) fn();
}

namespace {
// A killed process gives nothing back: what it held is gone with it.
struct ProcessEndHook {
  ProcessEndHook() {
    proc::OnThreadEnd([](int thread, int, bool) { S().last_error.erase(thread); });
    proc::OnProcessEnd([](int process, bool killed) {
      State& s = S();
      // After an ordinary exit the entries stay, so Leaks still shows them.
      if (!killed) return;
      for (auto it = s.held.begin(); it != s.held.end();) {
        if (it->second.process == process)
          it = s.held.erase(it);
        else
          ++it;
      }
    });
  }
} process_end_hook;
}  // namespace

// The first handle is 0x10010, and each one after it lies 0x10 higher.
void* NewHandle() {
  State& s = S();
  s.next_handle += 0x10;
  return reinterpret_cast<void*>(s.next_handle);
}

}  // namespace sim
