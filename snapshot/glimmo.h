// Glimmo: prints a snapshot of the window in front on one page.
// A one-shot program on one thread: options from the registry, a printer
// (the default one, or one chosen in the options dialog), a pause, the
// capture into a device-independent bitmap, and a one-page print job.
// Each concern has its header; this one brings them all.
#pragma once

#include "snapshot/capture.h"
#include "snapshot/globals.h"
#include "snapshot/layout.h"
#include "snapshot/options.h"
#include "snapshot/options_dialog.h"
#include "snapshot/owners.h"
#include "snapshot/page.h"
#include "snapshot/run.h"
