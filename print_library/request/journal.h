// The journal: the records of the settings a request changes, kept under the
// library's own key, HKEY_CURRENT_USER\Software\Ostrova Quenby\Korvel\Journal v3,
// one registry value per setting, and a value naming the request whose
// records are live. All of it is written and made durable before the first
// setting changes; what is left in it while no request runs belongs to a
// request that ended without putting everything back.
//
// Earlier builds of the library kept theirs in the sibling key "Journal" (see
// earlier_journal.h), and remove from it what they cannot read: no earlier
// build opens this one.
#pragma once

#include <string>
#include <vector>

#include "platform/owners.h"
#include "platform/win.h"
#include "print_library/request/setting_record.h"

// Below HKEY_CURRENT_USER: today's journal, and the earlier builds'.
extern const char kJournalPath[];
extern const char kEarlierJournalPath[];

enum class JournalPlace { Today, Earlier };

// What reading the journal found: none at all, its contents, or a journal
// that is there but cannot be read now (which is never taken for an absent one).
enum class JournalRead { Absent, Read, Unreadable };

// A record read, and the name it was found under (in its own case).
struct FoundRecord {
  std::string name;
  SettingRecord record;
};

// A later build's record: kept as it is, marked pending where its request's
// records stop being live.
struct LaterRecord {
  std::string name;
  RecordEnvelope envelope;
  RegistryData data;
};

struct JournalContents {
  // The request whose records are live: a record of another request that is
  // not pending outlived a request that ended, and is never put back.
  // Unknown (a value that is not an id of ours): every record counts as live.
  bool has_running = false;
  bool running_known = false;
  RequestId running;
  std::vector<FoundRecord> records;
  std::vector<LaterRecord> later;
  // Values that are not records (cut short, another type, another mark):
  // nothing was changed on their account.
  std::vector<std::string> foreign;

  // Nothing at all is left in the journal: its key may go.
  bool Empty() const { return !has_running && records.empty() && later.empty() && foreign.empty(); }

  bool Live(const RequestId& request, bool pending) const {
    return pending || (has_running && (!running_known || request == running));
  }
  bool Live(const SettingRecord& r) const { return Live(r.request, r.pending); }
  // A request is running, or died running: the running value names one.
  bool RequestNamed() const { return has_running && (!running_known || running != RequestId()); }
};

class JournalKey {
 public:
  JournalKey() = default;
  JournalKey(JournalKey&&) = default;
  JournalKey& operator=(JournalKey&&) = default;

  // The existing journal, opened to read and write.
  static JournalRead Open(JournalKey* out, JournalPlace place = JournalPlace::Today);
  // Today's journal opened or made: a lasting key where it can be made, else
  // a volatile one (which outlives the process until the user logs off).
  static bool Create(JournalKey* out);

  explicit operator bool() const { return static_cast<bool>(key_); }
  JournalPlace place() const { return place_; }

  // Every value of the journal, each read in the layouts of its place: Read,
  // or Unreadable when any of them (or the list of them) cannot be read now.
  JournalRead ReadAll(JournalContents* contents) const;

  // Each true when the registry took it.
  bool Write(const SettingRecord& r) const;
  bool WriteData(const std::string& name, const RegistryData& data) const;
  // True when the value is gone (removed now, or not there).
  bool Remove(const std::string& name) const;
  bool Remove(const SettingRecord& r) const { return Remove(RecordName(r.kind, r.target)); }
  bool SetRunning(const RequestId& id) const;
  bool Flush() const;

  // Lets go of the key (no key is held across the request's dialog).
  void Close() { key_.reset(); }
  // Lets go of the key and removes it, to be called once every value in it
  // is removed (a key that holds another program's sub-key stays: it is
  // empty of records all the same).
  void CloseAndRemove();

 private:
  UniqueKey key_;
  JournalPlace place_ = JournalPlace::Today;
};

// The one decision of a journal's end, for the request's end, the recovery
// and the discard alike, once each record they had is put back, removed or
// marked pending (`settled`; false: some record could not be, and the
// records must stay the running request's): no request's records are live
// any more, so the value naming the running request goes (or, where it cannot
// be removed, names none); then the key goes once nothing is left in it.
// False when the records must stay live (not settled, or the running value
// could not be ended).
bool SettleJournal(JournalKey* journal, bool settled);

// Whether a journal may be there, today's or the earlier builds' (one that is
// there but cannot be opened counts as there).
bool JournalMayBeThere();
