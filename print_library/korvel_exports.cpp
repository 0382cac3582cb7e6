// Exports of the library that belong to no other area.
#include "platform/win.h"
#include "print_library/korvel_exports.h"

extern "C" int WINAPI KorvelDummy(void) { return 0; }
