// Every test-only control of the simulation, for tests that arrange the
// simulated machine and read it back.
#pragma once

#include "platform/sim/control/core.h"
#include "platform/sim/control/broadcast.h"
#include "platform/sim/control/browser.h"
#include "platform/sim/control/comdlg.h"
#include "platform/sim/control/dialog.h"
#include "platform/sim/control/gdi.h"
#include "platform/sim/control/kernel.h"
#include "platform/sim/control/memory.h"
#include "platform/sim/control/msgloop.h"
#include "platform/sim/control/ole.h"
#include "platform/sim/control/pagesetup.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/profile.h"
#include "platform/sim/control/registry.h"
#include "platform/sim/control/security.h"
#include "platform/sim/control/shell.h"
#include "platform/sim/control/spooler.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"
#include "platform/sim/control/user.h"
