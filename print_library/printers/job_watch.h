// Whether the current user still has a job spooling or printing on a printer.
// The watch runs on the 95/98 family alone, whose spooler is ANSI: the
// printer is asked for by its name in the code page.
#pragma once

#include <string>

// 1 when such a job is in the printer's queue, else 0 (also on any failure).
int UserJobPending(const std::string& printer_name);
