// For the native tests only: the public headers include <windows.h>; here
// that is our simulation's declarations.
#pragma once
#include "platform/win.h"
