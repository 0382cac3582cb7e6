// A request's page settings put in place for its length, and put back at its
// end. What the request changes is its journal's records, written and made
// durable before the first change; the records are also the request's
// in-memory state, from which its end puts each setting back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print_library/request/setting_record.h"
#include "print_library/settings/values.h"

struct PageSettings {
  std::string margins;  // left|right|top|bottom, hundredths of an inch
  std::string header;
  std::string footer;
  std::string paper_name;
  int32_t orientation;  // 2 landscape, anything else portrait
  std::string printer;  // empty: the remembered or the default printer
};

// What a request starts from beyond its own settings: the browser's version,
// as the version check found it, and what the page-setup dialog and the
// queries remembered in the process.
struct RequestContext {
  double browser_version = 0.0;
  MarginRect remembered_margins = {0, 0, 0, 0};
  int32_t remembered_paper_code = 0;
  std::string remembered_printer;
};

// What a request changed, as a value its end takes.
struct AppliedRequest {
  RequestId id;
  // False: no journal could be made for the changes, and none was made.
  bool applied = true;
  // The browser was exactly 5.5: only page-setup values were changed.
  bool five_five_route = false;
  // The printer the request prints on (the one whose jobs a watch looks at).
  std::string printer;
  // One record per setting the request changed (a setting that already held
  // the request's value is neither changed nor recorded).
  std::vector<SettingRecord> records;

  // The request's record of a setting, or null.
  const SettingRecord* Find(SettingKind kind, const std::string& target = std::string()) const;
};

// Writes the request's settings into the browser's page setup, the default
// printer and the printer's defaults. `pending` are the records earlier
// requests left that could not be put back: a setting this request changes
// takes such a record over (its former value, and every value the requests
// before wrote), so the user's value is the one put back in the end.
AppliedRequest ApplyPageSettings(const PageSettings& settings, const RequestContext& context,
                                 const std::vector<SettingRecord>& pending = {});

// Puts back what the request changed, by the one way back. True when every
// setting it changed is back (or no longer its own).
bool RestorePageSettings(const AppliedRequest& request);
