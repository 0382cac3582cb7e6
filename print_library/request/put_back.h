// The one way back of every setting a request changes, for the request's own
// end and for the recovery of a journal left by a request that died alike,
// with one rule: a setting is put back where it still holds what the request
// wrote; one the user or another program has changed since is theirs and stays.
#pragma once

#include <vector>

#include "print_library/request/journal.h"
#include "print_library/request/setting_kinds.h"

// Each kind's way back, as its entry in the table of kinds names it.
PutBackResult PageSetupValueBack(const SettingRecord& r);
PutBackResult DefaultPrinterBack(const SettingRecord& r);
PutBackResult PrinterDefaultsBack(const SettingRecord& r);
PutBackResult UserDefaultsBack(const SettingRecord& r);

// The record's own way back.
PutBackResult PutBack(const SettingRecord& r);

struct PutBackOutcome {
  // The records that could not be put back: kept in the journal, marked pending.
  std::vector<SettingRecord> pending;
  // Every record that could not be put back is marked pending in the journal
  // (false: the journal could not be brought up to date, and its records must
  // stay the running request's).
  bool settled = true;
};

// Puts each record back; a record that is done is removed from the journal,
// one that is not is kept there as pending. `journal` may be closed: the
// settings are put back all the same, and the outcome is not settled.
PutBackOutcome PutBackRecords(const JournalKey& journal, const std::vector<SettingRecord>& records);
