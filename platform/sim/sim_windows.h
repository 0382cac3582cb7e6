// The simulated platform as product code sees it: the Win32 surface of each
// area of the simulation (add new areas here). The areas' test-only controls
// are in platform/sim/control/.
#pragma once

#include "platform/sim/sim_types.h"
#include "platform/sim/sim_text.h"
#include "platform/sim/sim_memory.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_security.h"
#include "platform/sim/sim_user.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_ole.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_profile.h"
#include "platform/sim/sim_broadcast.h"
#include "platform/sim/sim_spooler.h"
#include "platform/sim/sim_msgloop.h"
#include "platform/sim/sim_browser.h"
#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_pagesetup.h"
#include "platform/sim/sim_dialog.h"
#include "platform/sim/sim_comdlg.h"
#include "platform/sim/sim_kernel.h"
#include "platform/sim/sim_modules.h"
