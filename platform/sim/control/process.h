// Simulated processes and threads. One thread runs at a time: each runs on
// a host thread of its own, and the baton passes between them only where a
// thread blocks (a wait on a kernel object, an idle message loop, Sleep), to
// the thread that can go on first on the virtual clock. So the simulation
// stays single-threaded and every interleaving is the same on every run.
// Tests that need two processes run each as a body of RunTogether; a
// process starts threads of its own with CreateThread. A process can also
// be killed: its handles, windows and message queues go, while the machine
// (registry, profile, spooler) stays as it left it.
//
// What is the thread's own on Windows is the simulated thread's own too:
// its last error, its message queue and timers, its active window, its COM
// apartment. A window belongs to the thread that made it (a message posted
// to it goes to that thread's queue) and may be owned by another thread's
// window. Handles, and what a mutex's ownership is counted by, are the
// process's and the thread's as on Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sim/control/test_only.h"

namespace sim {
namespace proc {

constexpr uint64_t kNever = UINT64_MAX;

// The process whose code is running (1 after a reset), and its running
// thread (1 after a reset; no id is used twice in a run).
int Current();
int CurrentThread();
// The process a thread of this run belongs to; 0 for none.
int ProcessOfThread(int thread);
// Whether a thread of this run has started and not ended (the test's own
// thread counts while a RunTogether holds it).
bool ThreadRuns(int thread);

// Ends the current process as a kill would: what it held is dropped without
// being given back, a mutex it owned becomes abandoned. The calling thread
// goes on as a new process.
void Kill();

// Runs each body as a process of its own, one at a time; the first body is
// the current process (whatever the test arranged for it is its own), the
// others are new ones. Returns when every body has returned; each one's end
// is its process's exit (a mutex it still owns becomes abandoned).
void RunTogether(const std::vector<std::function<void()>>& bodies);
// True while another thread than the running one can run (the bodies of a
// RunTogether, threads a process started).
bool Together();

// Starts a thread of the current process that runs `body`; it starts when
// the running one first blocks. Gives its thread id. (CreateThread is made
// of this.)
int StartThread(std::function<void()> body);
// Runs `body` on a new thread of the current process and waits for its end.
void RunOnNewThread(const std::function<void()>& body);
// Runs `fn` on every thread started from now on (StartThread, CreateThread),
// at its start, before what it was started for: where a test queues what
// that thread's message loop is to meet (sim::msg::PostDelayed, ...), or
// looks at what it has. Forgotten at a reset.
void AtThreadStart(std::function<void()> fn);

// For the simulation's blocking calls: the current process waits until
// `ready()` holds or the clock reaches `wake_at`; meanwhile other processes
// run. False when nothing can ever wake it (the wait would last for ever).
// `ready` is asked from whichever process is running, so it must name the
// process it is about.
bool WaitUntil(const std::function<bool()>& ready, uint64_t wake_at);

// Each area drops here what a process leaves when it ends: `killed` tells a
// kill (everything it held goes) from an exit (the test still checks leaks).
void OnProcessEnd(std::function<void(int process, bool killed)> hook);
// Each area drops here what a thread leaves when it ends (its body returned,
// or its process ended or was killed): a mutex it owns becomes abandoned.
void OnThreadEnd(std::function<void(int thread, int process, bool killed)> hook);

// Each area takes here what a new process inherits from the one that made it
// (the process a RunTogether runs a body in, or the one a Kill goes on as):
// its user, for one.
void OnProcessStart(std::function<void(int process, int parent)> hook);

}  // namespace proc
}  // namespace sim
