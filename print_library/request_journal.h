// The journal of a running request: its backup written down under the
// library's own key, HKEY_CURRENT_USER\Software\Ostrova Quenby\Korvel\Journal,
// each setting's former value (and the value about to replace it) before that
// setting changes. A restore in which every step succeeded removes it. What is
// still in it while no request of any process runs belongs to a request that
// ended without putting everything back (its process died, or a restoring
// step failed): the next export call puts that back.
#pragma once

#include <string>

#include "print_library/frame/export_guard.h"
#include "platform/owners.h"
#include "print_library/key_walk.h"
#include "print_library/printers.h"

// Below HKEY_CURRENT_USER.
extern const char kJournalPath[];

class RequestJournal {
 public:
  RequestJournal() = default;
  RequestJournal(const RequestJournal&) = delete;
  RequestJournal& operator=(const RequestJournal&) = delete;

  // Each is called just before its setting changes. A journal that cannot be
  // written does not stop the request.
  void RecordPageSetupValue(const std::string& name, const RegistryData& before,
                            const std::string& written);
  // `entry_before` null: the former entry could not be read, only its printer's name is known.
  void RecordDefaultPrinter(const std::string& previous, const std::string* entry_before,
                            const std::string& entry_written);
  void RecordPrinterDefaults(const std::string& printer, const OrientationAndPaper& before,
                             const OrientationAndPaper& written);

  // Lets go of the key until the restore (no key is held across the dialog).
  void Close();
  // Every setting is back: the journal goes.
  void Remove();

 private:
  HKEY Key();
  void Write(const std::string& name, const RegistryData& data);

  UniqueKey key_;
  bool opened_ = false;
};

// True when the journal key exists (one registry call).
bool JournalExists();

// Puts back, setting by setting, what the journal holds wherever the setting
// still holds what the request wrote (one the user or another program has
// changed since is theirs), and removes what was put back or needs it no
// more. True when nothing is left in it to put back (or there is none).
// Only to be called with the request lock held.
bool RecoverJournal();

// For the exports that are not requests: a journal that no running request
// owns (none of this process runs, and the machine's lock is free) is put back.
void RecoverUnownedJournal();

// The shape of every export that reaches the platform but is not a request:
// a journal no running request owns is put back first, then the body runs.
template <typename Body>
int ExportAfterRecovery(Body body) {
  return GuardedExport(0, [&] {
    RecoverUnownedJournal();
    return body();
  });
}
