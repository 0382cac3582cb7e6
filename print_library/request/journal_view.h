// The journal as a user sees it: a line for each record left in it, and a way
// to drop the records that cannot be put back (after everything that can be
// put back has been), for a user who wants them gone.
#pragma once

#include <string>
#include <vector>

#include "print_library/request/journal.h"

struct JournalListing {
  JournalRead read = JournalRead::Absent;
  // A request's records are live: it runs, or its process died running it.
  bool running = false;
  // One line a record: what it is, whether it is pending, the user's value and the request's.
  std::vector<std::string> lines;
};

JournalListing ListJournal();

enum class DiscardOutcome {
  Nothing,     // no journal, or nothing in it
  Discarded,   // records that could not be put back were dropped
  Busy,        // a request is running: its journal is left alone
  Unreadable,  // the journal cannot be read or written now: nothing was dropped
};

// Drops every record left, to be called once the library has put back what
// it can (any export's call does). `dropped` (optional) receives the lines of
// the records dropped.
DiscardOutcome DropJournal(std::vector<std::string>* dropped = nullptr);
