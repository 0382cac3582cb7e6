// What KorvelPrint.exe asks the platform itself, apart from the library: the
// spooler's printers, a driver's papers, the local files and the --from file
// a call names, and the watch that ends a request past its timeout. Built
// for Windows alone, into the program.
#pragma once

#include <string>

#include "print_command/checks.h"
#include "print_command/korvel_calls.h"

// The machine's facts from the spooler, the profile, the driver and the file system.
MachineFacts PlatformMachine();

// The whole text of a --from file ("-": standard input). False, with *why.
bool ReadAddressFile(const std::string& name, std::string* text, std::string* why);

// Runs each call on this thread while a thread of its own watches this
// thread's windows: it notes the text of a message box of the library
// (captioned `library_caption`) and, once the timeout has passed, tells the
// request's dialog (and any dialog it shows) to close, as the guide tells a
// host to end a request, until the call returns.
CallRunner WatchedCalls(const std::string& library_caption);

// The system's text for an error code, without its line break.
std::string SystemText(unsigned long code);
