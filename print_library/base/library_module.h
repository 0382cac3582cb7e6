// The library's own module, remembered at process attach: the message box's
// caption and the dialogs' resources come from it.
#pragma once

#include "platform/win.h"

// Remembers the module (process attach).
void RememberLibraryModule(HINSTANCE module);

// The library's own module (null before attach).
HINSTANCE LibraryModule();
