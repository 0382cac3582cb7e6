// The simulation's general machinery, test-only: a log of the platform calls
// made, a way to make a chosen call fail, accounting of every handle and
// block handed out, and a virtual clock that timers and Sleep advance.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_types.h"

namespace sim {

// Kinds of resources whose release tests check.
enum class Res { Key, Printer, GlobalBlock, LocalBlock, DC, GdiObject, ComRef, Window, Kernel };

struct Call {
  std::string name;    // platform function, e.g. "RegOpenKeyExA"
  std::string detail;  // the interesting arguments, as text
};

// Starts a platform call: records it and tells whether it must fail.
// Every simulated function calls this first.
bool Enter(const char* name, const std::string& detail = std::string());

// Make the nth call (1-based, counted from now) of `name` fail; nth 0 = every call.
void FailCall(const std::string& name, int nth = 1);
// Make the nth platform call overall (1-based, counted from now) fail, whatever it is.
void FailNthCall(int nth);
// The nth call and every call after it fail (a process dead from then on).
void FailFromNthCall(int nth);
// Forget all scheduled failures.
void ClearFailures();

const std::vector<Call>& Calls();
void ClearCalls();
int CountCalls(const std::string& name);
// Calls of `name` in order, as their detail texts.
std::vector<std::string> CallDetails(const std::string& name);

// Resource accounting.
void Acquire(Res kind, const void* handle, const std::string& what = std::string());
// Returns false when the handle was not outstanding (double release, wild handle).
bool Release(Res kind, const void* handle);
int Outstanding(Res kind);
// A misuse of the platform that Windows may survive silently but that is a
// fault of the caller (an unbalanced CoUninitialize, a string freed twice):
// recorded in the call log as "sim:Fault" and listed by Leaks, so every test
// that checks what was left behind fails on it.
void Fault(const std::string& what);
// Human-readable list of everything still held and of every fault seen;
// empty when all is released and nothing was misused.
std::string Leaks();

// Virtual clock in milliseconds.
uint64_t Now();
void Advance(uint64_t ms);

// The thread's last error.
void SetError(DWORD code);
DWORD GetError();

// Reset hooks: each simulated area registers a function that empties its state.
void RegisterReset(std::function<void()> fn);
// Empties the whole simulated machine: calls, failures, resources, clock and
// every area's state.
void Reset();

// A fresh handle value for an area's objects (never null, never reused in a run).
void* NewHandle();

}  // namespace sim
