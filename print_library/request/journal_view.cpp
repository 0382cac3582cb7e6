/*
 * Turns the journal's records into lines of text for a user, and empties the journal on demand.
 * Both entry points open the journal and read all of it before acting, and both build their lines
 * with the same helper. Listing takes no lock, so it may show the records of a request that is
 * still running; dropping needs the request lock.
 */
#include "print_library/request/journal_view.h"

#include "print_library/request/lock.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ValueText(const SettingRecord& r, const SettingValue& v) {
  switch (r.kind) {
    case SettingKind::PageSetupValue:
      return Quoted(v.Text());
    case SettingKind::DefaultPrinter:
      // REG_NONE marks a former default known only by its printer's name; other types hold the
      // entry's own text.
      if (v.type == REG_NONE) return "printer " + Quoted(v.bytes);
      return v.bytes.empty() ? std::string("no entry") : Quoted(v.bytes);
    case SettingKind::PrinterDefaults: {
      OrientationAndPaper d;
      if (!DefaultsFromValue(v, &d)) return "?";
      return "orientation " + std::to_string(d.orientation) + ", paper " + std::to_string(d.paper);
    }
  }
  return "?";
}

std::string SettingText(const SettingRecord& r) {
  switch (r.kind) {
    case SettingKind::PageSetupValue:
      return "page-setup value " + r.target;
    case SettingKind::DefaultPrinter:
      return "default printer";
    case SettingKind::PrinterDefaults:
      return "defaults of printer " + r.target;
  }
  return "?";
}

// For a pending default-printer record with the entries A and B this gives: default printer
// (pending): yours "A", the request's "B". Pending is tested first because Live is true for
// pending records as well.
std::string Line(const JournalContents& c, const SettingRecord& r) {
  return SettingText(r) + (r.pending ? " (pending)" : c.Live(r) ? " (a request's)" : " (left over)") +
         ": yours " + ValueText(r, r.before) + ", the request's " + ValueText(r, r.written);
}

}  // namespace

JournalListing ListJournal() {
  JournalListing listing;
  JournalKey journal;
  listing.read = JournalKey::Open(&journal);
  if (listing.read != JournalRead::Read) return listing;
  JournalContents contents;
  listing.read = journal.ReadAll(&contents);
  if (listing.read != JournalRead::Read) return listing;
  // A default RequestId names no request: EndRunningRequest writes it where the value cannot be
  // removed. An id that does not decode counts as running.
  listing.running = contents.has_running && (!contents.running_known || contents.running != RequestId());
  for (const SettingRecord& r : contents.records) listing.lines.push_back(Line(contents, r));
  for (const auto& earlier : contents.earlier) listing.lines.push_back(Line(contents, earlier.second));
  return listing;
}

DiscardOutcome DropJournal(std::vector<std::string>* dropped) {
  if (dropped) dropped->clear();
  RequestLock lock = RequestLock::TryAcquire();
  if (!lock.held()) return DiscardOutcome::Busy;
  JournalKey journal;
  const JournalRead opened = JournalKey::Open(&journal);
  if (opened == JournalRead::Absent) return DiscardOutcome::Nothing;
  JournalContents contents;
  if (opened != JournalRead::Read || journal.ReadAll(&contents) != JournalRead::Read)
    return DiscardOutcome::Unreadable;
  // An empty key may remain from an earlier end or recovery; it is removed, though nothing was
  // dropped.
  if (contents.Empty()) {
    journal.Close();
    RemoveJournalKey();
    return DiscardOutcome::Nothing;
  }
  bool all = true;
  for (const SettingRecord& r : contents.records) {
    if (dropped) dropped->push_back(Line(contents, r));
    // Remove stands left of the && so that it still runs after an earlier removal has failed.
    all = journal.Remove(r) && all;
  }
  for (const auto& earlier : contents.earlier) {
    if (dropped) dropped->push_back(Line(contents, earlier.second));
    all = journal.Remove(earlier.first) && all;
  }
  // Foreign values have no decoded setting to describe, so they go without a line in dropped.
  for (const std::string& name : contents.foreign) all = journal.Remove(name) && all;
  if (contents.has_running) all = journal.ClearRunning() && all;
  // The key is deleted only when every value is gone, since deleting it would take the remaining
  // values along.
  if (!all) return DiscardOutcome::Unreadable;
  journal.Close();
  RemoveJournalKey();
  return DiscardOutcome::Discarded;
}
