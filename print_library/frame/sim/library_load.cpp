/*
 * Plays the loader's part for a simulated module: attach on load, with null when attach fails, and
 * detach on unload.
 */
#include "print_library/frame/sim/library_load.h"

#include "print_library/frame/app.h"

HMODULE SimulateLibraryLoad(const std::string& path) {
  HMODULE module = sim::sys::NewModule(path);
  return LibraryProcessAttach(module) ? module : nullptr;
}

void SimulateLibraryUnload() { LibraryProcessDetach(); }
