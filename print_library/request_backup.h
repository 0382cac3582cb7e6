// What a request replaced, as its apply found it: one value that the apply
// gives and the restore takes, so the restore puts back exactly what this
// request replaced, by the route this request took, whatever process-wide
// state has become meanwhile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "print_library/key_walk.h"
#include "print_library/printers.h"

// A list of texts (the saved values of a request, in setting order).
using StringList = std::vector<std::string>;

struct RequestBackup {
  // One setting of the page-setup key, at its position in kSettingNames.
  struct PageSetupValue {
    bool read = false;     // the value existed and its data were read
    RegistryData before;   // its type and bytes then
    bool written = false;  // the request replaced it
    bool operator==(const PageSetupValue& o) const {
      return read == o.read && before == o.before && written == o.written;
    }
  };

  // The browser was exactly 5.5: only page-setup values were replaced.
  bool five_five_route = false;
  std::array<PageSetupValue, 9> page_setup;

  // The default printer's name before the request, its profile entry word for
  // word (when read; empty: there was none), and whether the request switched
  // the default to its own printer.
  std::string previous_default_printer;
  bool device_entry_read = false;
  std::string device_entry;
  bool default_switched = false;

  // The printer whose defaults the request set, its own orientation and paper
  // before (when they were read), and whether the request changed them.
  std::string active_printer;
  bool printer_defaults_read = false;
  OrientationAndPaper printer_defaults;
  bool printer_defaults_set = false;

  bool operator==(const RequestBackup& o) const;
  bool operator!=(const RequestBackup& o) const { return !(*this == o); }

  // The nine saved texts, in the order of kSettingNames: each page-setup
  // value's former text (empty when it had none), with the printer's own
  // orientation and paper code at positions 6 and 7 where those are empty.
  StringList SavedValues() const;
};
