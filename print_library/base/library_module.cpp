#include "print_library/base/library_module.h"

namespace {
HINSTANCE g_module = nullptr;
}  // namespace

void RememberLibraryModule(HINSTANCE module) { g_module = module; }

HINSTANCE LibraryModule() { return g_module; }
