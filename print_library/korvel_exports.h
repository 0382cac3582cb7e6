// Exports of the library (stdcall, undecorated names through Korvel.def).
// Each area declares its own exports here as it lands them.
#pragma once

#include "platform/win.h"

extern "C" {
int WINAPI KorvelDummy(void);
}
