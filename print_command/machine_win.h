// What KorvelPrint.exe asks the platform itself, apart from the library: the
// spooler's printers, a driver's papers, the local files and the --from list
// a call names, whether the browser control is registered, and the watch of
// each call of the library. Built for Windows alone, into the program.
#pragma once

#include <string>

#include "print_command/checks.h"
#include "print_command/korvel_calls.h"

// The machine's facts from the spooler, the profile, the driver and the file system.
MachineFacts PlatformMachine();

// The bytes of a --from list ("-": standard input). False, with *why.
bool ReadAddressFile(const std::string& name, std::string* bytes, std::string* why);

// Runs each call on this thread while a thread of its own watches this
// thread's windows and does as CallWatch decides: it closes a message box
// of the library (captioned `library_caption`) at once where nobody answers
// it, noting its text, and once the timeout has passed tells the request's
// dialog (and any dialog it shows) to close, as the guide tells a host to
// end a request, or a request still waiting for another program's to give
// up, until the call returns.
CallRunner WatchedCalls(const std::string& library_caption);

// False only when the browser control's class is certainly not registered
// (HKEY_CLASSES_ROOT\CLSID has no key of it).
bool BrowserControlRegistered();

// The system's text for an error code, without its line break.
std::string SystemText(unsigned long code);
