// The journal: the records of the settings a request changes, kept under the
// library's own key, HKEY_CURRENT_USER\Software\Ostrova Quenby\Korvel\Journal,
// one registry value per setting, and a value naming the request whose
// records are live. All of it is written and made durable before the first
// setting changes; what is left in it while no request runs belongs to a
// request that ended without putting everything back.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/owners.h"
#include "platform/win.h"
#include "print_library/request/setting_record.h"

// Below HKEY_CURRENT_USER.
extern const char kJournalPath[];

// What reading the journal found: none at all, its contents, or a journal
// that is there but cannot be read now (which is never taken for an absent one).
enum class JournalRead { Absent, Read, Unreadable };

struct JournalContents {
  // The request whose records are live: a record of another request that is
  // not pending outlived a request that ended, and is never put back.
  // Unknown (a value that is not an id of ours): every record counts as live.
  bool has_running = false;
  bool running_known = false;
  RequestId running;
  std::vector<SettingRecord> records;
  // Records of the library's first layout, under the names they were found
  // (see DecodeEarlierRecord).
  std::vector<std::pair<std::string, SettingRecord>> earlier;
  // Values that are not records of ours (cut short, another type, another
  // layout): nothing was changed on their account.
  std::vector<std::string> foreign;

  // Nothing at all is left in the journal: its key may go.
  bool Empty() const { return !has_running && records.empty() && earlier.empty() && foreign.empty(); }

  bool Live(const SettingRecord& r) const {
    return r.pending || (has_running && (!running_known || r.request == running));
  }
};

class JournalKey {
 public:
  JournalKey() = default;
  JournalKey(JournalKey&&) = default;
  JournalKey& operator=(JournalKey&&) = default;

  // The existing journal, opened to read and write.
  static JournalRead Open(JournalKey* out);
  // The journal opened or made: a lasting key where it can be made, else a
  // volatile one (which outlives the process until the user logs off).
  static bool Create(JournalKey* out);

  explicit operator bool() const { return static_cast<bool>(key_); }

  // Every value of the journal: Read, or Unreadable when any of them (or the
  // list of them) cannot be read now.
  JournalRead ReadAll(JournalContents* contents) const;

  // Each true when the registry took it.
  bool Write(const SettingRecord& r) const;
  // True when the value is gone (removed now, or not there).
  bool Remove(const std::string& name) const;
  bool Remove(const SettingRecord& r) const { return Remove(RecordName(r.kind, r.target)); }
  bool SetRunning(const RequestId& id) const;
  bool ClearRunning() const { return Remove(kRunningRequestValue); }
  bool Flush() const;

  // Lets go of the key (no key is held across the request's dialog).
  void Close() { key_.reset(); }

 private:
  UniqueKey key_;
};

// Removes the journal's key, to be called once every value in it is removed
// (a key that holds another program's sub-key stays: it is empty of records
// all the same).
void RemoveJournalKey();
