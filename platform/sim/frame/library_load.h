// The native build's stand-in for the loader: what process attach and detach
// do to the library, for tests.
#pragma once

#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/win.h"

// Attaches the library as if loaded from `path`; gives its module handle.
HMODULE SimulateLibraryLoad(const std::string& path = "C:\\windows\\system32\\Korvel.dll");
// Detaches it (shut-down, OLE ended, process state emptied).
void SimulateLibraryUnload();
