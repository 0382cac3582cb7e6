// Korvel's exports, declared once: the public header that hosts include.
#pragma once

#include "platform/win.h"  // first: the platform's headers as the product wants them
#include "include/korvel.h"
