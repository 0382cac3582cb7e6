// Product code that reaches for a control of the simulation: compiled as
// product code, it must not build.
#include "platform/win.h"
#include "platform/sim/control/registry.h"

void ArrangesTheRegistry() { sim::reg::SetText(HKEY_CURRENT_USER, "Software", "value", "text"); }
