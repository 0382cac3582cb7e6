// Simulated COM and OLE: per-thread initialisation counts. (COM types,
// interfaces, BSTR and VARIANT join this area as the browser host needs them.)
#pragma once

#include "platform/sim/sim_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize(void);
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize(void);

namespace sim {
namespace ole {
// Current initialisation depth of the calling thread (COM, and OLE on top of it).
int ComDepth();
int OleDepth();
// Make the coming initialisations report failure.
void SetInitResult(HRESULT result);
}  // namespace ole
}  // namespace sim
