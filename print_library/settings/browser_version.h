// Which browser is installed: the version number in BrowserVersion.
#pragma once

#include "platform/win.h"

// Reads the installed browser's version into BrowserVersion. 1 when it was set,
// 0 when the version value could not be read (the user has been told).
int CheckBrowserVersion();

// True only when the version is 5.5 in all 64 bits (5.50001 and 6.0 are not).
bool IsExactly55(double version);
