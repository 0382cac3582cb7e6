// For the native build: the public headers in include/ include <windows.h>;
// here that is our simulation's declarations.
#pragma once
#include "platform/win.h"
