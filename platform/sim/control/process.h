// Simulated processes. One process runs at a time: tests that need two run
// each on a thread of its own, and the baton passes between them only where a
// process blocks (a wait on a kernel object, an idle message loop), to the
// process that can go on first on the virtual clock. So the simulation stays
// single-threaded and every interleaving is the same on every run. A process
// can also be killed: its handles, windows and message queue go, while the
// machine (registry, profile, spooler) stays as it left it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sim/control/test_only.h"

namespace sim {
namespace proc {

constexpr uint64_t kNever = UINT64_MAX;

// The process whose code is running (1 after a reset).
int Current();

// Ends the current process as a kill would: what it held is dropped without
// being given back, a mutex it owned becomes abandoned. The calling thread
// goes on as a new process.
void Kill();

// Runs each body as a process of its own, one at a time; the first body is
// the current process (whatever the test arranged for it is its own), the
// others are new ones. Returns when every body has returned; each one's end
// is its process's exit (a mutex it still owns becomes abandoned).
void RunTogether(const std::vector<std::function<void()>>& bodies);
// True while RunTogether runs.
bool Together();

// For the simulation's blocking calls: the current process waits until
// `ready()` holds or the clock reaches `wake_at`; meanwhile other processes
// run. False when nothing can ever wake it (the wait would last for ever).
// `ready` is asked from whichever process is running, so it must name the
// process it is about.
bool WaitUntil(const std::function<bool()>& ready, uint64_t wake_at);

// Each area drops here what a process leaves when it ends: `killed` tells a
// kill (everything it held goes) from an exit (the test still checks leaks).
void OnProcessEnd(std::function<void(int process, bool killed)> hook);
// Each area takes here what a new process inherits from the one that made it
// (the process a RunTogether runs a body in, or the one a Kill goes on as):
// its user, for one.
void OnProcessStart(std::function<void(int process, int parent)> hook);

}  // namespace proc
}  // namespace sim
