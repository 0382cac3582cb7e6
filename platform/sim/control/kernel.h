// Test-only controls of the simulated kernel objects: another program's or
// another user's mutex, an old system's names, and what product code asked.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_kernel.h"

namespace sim {
namespace kernel {

// Names are as CreateMutexA takes them, in the current process's session
// ("Global\..." in the machine's namespace).
//
// A mutex of this name held by a process that is not simulated here (another
// program of the same user); it keeps it until released or abandoned below.
void HoldByOutsider(const std::string& name);
void ReleaseByOutsider(const std::string& name);
// The outsider dies holding it.
void AbandonByOutsider(const std::string& name);
// A mutex of this name exists for another user, made by that user's process
// without elevation (its default access list names that user): opening it
// is refused (false: it goes again).
void OwnedByOtherUser(const std::string& name, bool other = true);
// An old system without the "Global\" namespace: names with a backslash are refused.
void SetNamespacesSupported(bool supported);

bool MutexExists(const std::string& name);
// The process owning the mutex: 0 for none, -1 for an outsider.
int MutexOwner(const std::string& name);
// Kernel handles the current process holds open.
int OpenHandles();
// The names asked of CreateMutexA (and OpenMutexA), in order.
const std::vector<std::string>& MutexNamesAsked();

}  // namespace kernel
}  // namespace sim
