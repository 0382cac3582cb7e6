// Test-only controls of the simulated memory: arranging its state and reading
// back what product code did with it (with the hooks other areas of the
// simulation use).
#pragma once


#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_memory.h"

namespace sim {
namespace mem {
// Lock count of a movable block (0 for fixed or unknown blocks).
int LockCount(HGLOBAL mem);
bool IsBlock(HGLOBAL mem);
bool IsMoveable(HGLOBAL mem);
// Makes a block the way the platform hands one to a caller (for instance a
// device mode that a common dialog returns); the caller frees it.
HGLOBAL MakeBlock(UINT flags, const void* data, SIZE_T bytes);
// Every GlobalLock of this block fails from now on (as for a block whose
// memory is gone); it can still be freed.
void FailLocks(HGLOBAL mem);
// The bytes from `p` to the end of the global or local block it lies in, or
// SIZE_MAX when it lies in none (memory of another kind, a test's own).
SIZE_T BytesAfter(const void* p);
}  // namespace mem
}  // namespace sim
