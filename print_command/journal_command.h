// KorvelPrint journal: the records Korvel.dll keeps of settings it has still
// to put back, and, confirmed, dropping what it cannot put back.
#pragma once

#include "print_command/command_line.h"
#include "print_command/korvel_calls.h"

// Lists the records; with --discard --yes, lets the library put back what
// it can (one call of an export that reaches the platform), then drops the
// rest. 0, or 1 when the journal cannot be read or a request is running.
int RunJournal(const Request& request, const KorvelExports& exports, RequestOutput* output);
