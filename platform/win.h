// The one door through which product code reaches Windows.
// Product build: the platform's own headers. Native build: our simulation.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <sddl.h>
#include <winspool.h>
#include <commdlg.h>
#include <shellapi.h>
#include <ole2.h>
#include <oleauto.h>
#include <exdisp.h>
#include <docobj.h>
#else
#include "platform/sim/sim_windows.h"
#endif
