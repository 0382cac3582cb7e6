// Whether the current user still has a job spooling or printing on a printer.
#pragma once

#include <string>

// 1 when such a job is in the printer's queue, else 0 (also on any failure).
int UserJobPending(const std::string& printer_name);
