// Where a request runs. Its dialog hosts the browser control, which lives in
// a single-threaded apartment: the control, its events and the dialog's
// messages all belong to one such thread. A caller in the multithreaded
// apartment (a console program of .NET without [STAThread], a service, a
// server's worker thread) cannot be that thread: its request runs on a
// thread of the library's own instead, while the caller waits.
#pragma once

#include <functional>

#include "platform/win.h"

// Runs `body` (a request: its lock, journal, checks and dialog) where it can
// run, and gives its result. On the calling thread, unless COM refuses that
// thread a single-threaded apartment (it is in the multithreaded one, or COM
// fails there): then on a new thread of the library's own, initialised for
// OLE (a single-threaded apartment), whose dialogs and boxes are owned as the
// calling thread's would be; the caller waits for its end taking only the
// messages other threads send its windows (the request's thread disabling
// and enabling them, announcing changed printer settings), and gets its
// result and last error. 0, with nothing run, when that thread cannot be made.
int RunInSingleThreadedApartment(const std::function<int()>& body);
