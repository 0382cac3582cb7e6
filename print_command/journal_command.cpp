#include "print_command/journal_command.h"

#include "print_library/request/journal_view.h"

namespace {

const char kUnreadable[] =
    "KorvelPrint: journal: the library's journal (HKEY_CURRENT_USER\\Software\\Ostrova Quenby\\Korvel\\Journal v3) "
    "cannot be read now; give your account read and write access to it again\n";

int List(RequestOutput* output) {
  const JournalListing listing = ListJournal();
  if (listing.read == JournalRead::Unreadable) {
    output->err += kUnreadable;
    return 1;
  }
  if (listing.lines.empty() && !listing.running) {
    output->out += "journal: nothing to put back\n";
    return 0;
  }
  if (listing.running)
    output->out += "journal: a request is running, or ended without putting its settings back; the next "
                   "call of the library puts back what it can\n";
  for (const std::string& line : listing.lines) output->out += line + "\n";
  return 0;
}

int Discard(const KorvelExports& e, RequestOutput* output) {
  // Called for its side effect, so its result is ignored. It must come before DropJournal, or
  // records that could still be put back would be dropped.
  e.get_copies();
  std::vector<std::string> dropped;
  switch (DropJournal(&dropped)) {
    case DiscardOutcome::Nothing:
      output->out += "journal: nothing to discard, every setting is back\n";
      return 0;
    case DiscardOutcome::Discarded:
      for (const std::string& line : dropped) output->out += "discarded " + line + "\n";
      return 0;
    case DiscardOutcome::Busy:
      output->err += "KorvelPrint: journal: a request is running; discard when it has ended\n";
      return 1;
    // Leaves the switch for the shared report below.
    case DiscardOutcome::Unreadable:
      break;
  }
  output->err += kUnreadable;
  return 1;
}

}  // namespace

int RunJournal(const Request& r, const KorvelExports& e, RequestOutput* output) {
  return r.discard ? Discard(e, output) : List(output);
}
