/*
 * Plays the loader for tests: makes a module handle, runs the library's attach or detach, and
 * gives null when attach refuses.
 */
#include "platform/sim/frame/library_load.h"

#include "platform/sim/control/system.h"
#include "print_library/frame/app.h"

HMODULE SimulateLibraryLoad(const std::string& path) {
  HMODULE module = sim::sys::NewModule(path);
  return LibraryProcessAttach(module) ? module : nullptr;
}

void SimulateLibraryUnload() { LibraryProcessDetach(); }
