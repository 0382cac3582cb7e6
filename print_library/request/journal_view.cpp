/*
 * Turns the journal's records into lines of text for a user, and empties today's journal on
 * request. Listing reads both places without the request lock and changes nothing; dropping holds
 * the lock from before its read until its end, and touches today's place alone. Both open and read
 * through the same helper and word their lines alike, so a dropped record reads as it did when
 * listed.
 */
#include "print_library/request/journal_view.h"

#include "print_library/request/lock.h"
#include "print_library/request/setting_kinds.h"

namespace {

std::string SettingText(const SettingRecord& r) {
  const SettingKindInfo* kind = FindSettingKind(r.kind);
  if (!kind) return "?";
  return kind->has_target ? std::string(kind->listing) + " " + r.target : std::string(kind->listing);
}

std::string ValueText(const SettingRecord& r, const SettingValue& v) {
  const SettingKindInfo* kind = FindSettingKind(r.kind);
  return kind ? kind->value_text(v) : std::string("?");
}

// Pending is tested first, so Live is asked only about the running value: with none, a record that
// is not pending is "left over"; with one that is not a known id, it is "a request's".
std::string State(const JournalContents& c, const RequestId& request, bool pending) {
  return pending ? "pending" : c.Live(request, false) ? "a request's" : "left over";
}

std::string Line(const JournalContents& c, const SettingRecord& r, const char* whose) {
  return SettingText(r) + " (" + State(c, r.request, r.pending) + whose + "): yours " + ValueText(r, r.before) +
         ", the request's " + ValueText(r, r.written);
}

// Only the name and envelope are used: no values are shown.
std::string LaterLine(const JournalContents& c, const LaterRecord& l) {
  return "a record of a later version of the library, " + l.name + " (" +
         State(c, l.envelope.request, l.envelope.pending()) + "): left for it to put back";
}

// A journal opened and read, where it is there.
JournalRead ReadPlace(JournalPlace place, JournalKey* key, JournalContents* contents) {
  const JournalRead opened = JournalKey::Open(key, place);
  return opened == JournalRead::Read ? key->ReadAll(contents) : opened;
}

}  // namespace

JournalListing ListJournal() {
  JournalListing listing;
  JournalKey today, earlier;
  JournalContents t, e;
  const JournalRead today_read = ReadPlace(JournalPlace::Today, &today, &t);
  // Only read: what is there is shown whether or not an earlier build runs.
  const JournalRead earlier_read = ReadPlace(JournalPlace::Earlier, &earlier, &e);
  // One unreadable place fails the whole listing, so that a partial list is never taken for a full
  // one.
  if (today_read == JournalRead::Unreadable || earlier_read == JournalRead::Unreadable) {
    listing.read = JournalRead::Unreadable;
    return listing;
  }
  listing.read = today_read == JournalRead::Read || earlier_read == JournalRead::Read ? JournalRead::Read
                                                                                      : JournalRead::Absent;
  listing.running = t.RequestNamed() || e.RequestNamed();
  for (const FoundRecord& f : t.records) listing.lines.push_back(Line(t, f.record, ""));
  for (const LaterRecord& l : t.later) listing.lines.push_back(LaterLine(t, l));
  // State is judged against e, since each journal has its own running value.
  for (const FoundRecord& f : e.records) listing.lines.push_back(Line(e, f.record, ", an earlier version's"));
  return listing;
}

DiscardOutcome DropJournal(std::vector<std::string>* dropped) {
  if (dropped) dropped->clear();
  // Declared before the key, so the key is closed before the lock is let go.
  RequestLock lock = RequestLock::TryAcquire();
  if (!lock.held()) return DiscardOutcome::Busy;
  JournalKey journal;
  JournalContents contents;
  const JournalRead read = ReadPlace(JournalPlace::Today, &journal, &contents);
  if (read == JournalRead::Absent) return DiscardOutcome::Nothing;
  if (read != JournalRead::Read) return DiscardOutcome::Unreadable;
  // Foreign values alone still give Nothing, though they are removed below.
  const bool nothing = contents.records.empty() && contents.later.empty();
  bool all = true;
  for (const FoundRecord& f : contents.records) {
    if (dropped) dropped->push_back(Line(contents, f.record, ""));
    // Remove stands left of && so that one failure does not keep the later values from being
    // tried.
    all = journal.Remove(f.name) && all;
  }
  for (const LaterRecord& l : contents.later) {
    if (dropped) dropped->push_back(LaterLine(contents, l));
    all = journal.Remove(l.name) && all;
  }
  for (const std::string& name : contents.foreign) all = journal.Remove(name) && all;
  if (!SettleJournal(&journal, all)) return DiscardOutcome::Unreadable;
  return nothing ? DiscardOutcome::Nothing : DiscardOutcome::Discarded;
}
