// A scriptable browser control for the simulated machine: created through
// CoCreateInstance under the browser's class identifier, sited in a host
// window, it navigates (or refuses to), fires DocumentComplete for each
// frame of the page and then for the top-level document, and answers ExecWB
// with scripted results. A preview disables the host's dialog and enables it
// again when it closes. Everything it is asked is logged.
#pragma once

#include "platform/sim/sim_ole.h"

extern const CLSID CLSID_WebBrowser;
extern const IID IID_IWebBrowser2;
