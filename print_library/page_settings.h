// A request's page settings, put in place for the length of the request and
// restored afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "print_library/request_backup.h"
#include "print_library/request_journal.h"

struct PageSettings {
  std::string margins;  // left|right|top|bottom, hundredths of an inch
  std::string header;
  std::string footer;
  std::string paper_name;
  int32_t orientation;  // 2 landscape, anything else portrait
  std::string printer;  // empty: the remembered or the default printer
};

// Writes the request's settings into the browser's page setup, the default
// printer and the printer's defaults, and gives what they replaced. Each
// setting's former value goes to `journal` (optional) before it changes.
RequestBackup ApplyPageSettings(PageSettings settings, RequestJournal* journal = nullptr);

// Puts back what the apply replaced, by the route it took. True when every
// setting the apply changed is back.
bool RestorePageSettings(const RequestBackup& backup);
