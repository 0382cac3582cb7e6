/*
 * Compares two backups field by field, and flattens one into a list of former setting texts, with
 * the printer's own defaults filling gaps in orientation and paper.
 */
#include "print_library/request_backup.h"

bool RequestBackup::operator==(const RequestBackup& o) const {
  return five_five_route == o.five_five_route && page_setup == o.page_setup &&
         previous_default_printer == o.previous_default_printer &&
         device_entry_read == o.device_entry_read && device_entry == o.device_entry &&
         default_switched == o.default_switched && active_printer == o.active_printer &&
         printer_defaults_read == o.printer_defaults_read &&
         printer_defaults == o.printer_defaults && printer_defaults_set == o.printer_defaults_set;
}

StringList RequestBackup::SavedValues() const {
  StringList values;
  // A value that was not read still takes its slot, as an empty text: skipping it would shift
  // positions 6 and 7, which are indexed below.
  for (const PageSetupValue& v : page_setup) values.push_back(v.read ? v.before.Text() : "");
  if (printer_defaults_read) {
    if (values[6].empty()) values[6] = std::to_string(printer_defaults.orientation);
    if (values[7].empty()) values[7] = std::to_string(printer_defaults.paper);
  }
  return values;
}
