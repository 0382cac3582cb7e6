#include "print_command/watch_rules.h"

#include <algorithm>

WatchActions CallWatch::Look(const WatchSight& sight) {
  WatchActions actions;
  for (WatchedWindow dialog : sight.dialogs)
    if (dialog != sight.library_box) saw_dialog_ = true;
  // A box of the library, once it shows its text: that text is the call's
  // cause; where nobody answers, the box is closed at once, so the call
  // fails now instead of at its timeout.
  if (sight.library_box != 0 && !sight.library_box_text.empty()) {
    if (message_.empty()) message_ = sight.library_box_text;
    if (!policy_.boxes_wait) {
      actions.close.push_back(sight.library_box);
      box_closed_ = true;
    }
  }
  if (policy_.timeout_ms != 0 && sight.elapsed_ms >= policy_.timeout_ms) {
    // The request's dialog ("Web Browser") and what it shows over itself:
    // told to close, again each round until the call has returned.
    timed_out_ = true;
    for (WatchedWindow dialog : sight.dialogs)
      if (std::find(actions.close.begin(), actions.close.end(), dialog) == actions.close.end())
        actions.close.push_back(dialog);
    // No dialog: the request is waiting for another program's request to
    // end (or has not reached its dialog), and a quit message ends that wait
    // at once, with nothing changed; a dialog that opens later ends with it too.
    if (sight.dialogs.empty() && !quit_posted_) actions.post_quit = true;
  }
  return actions;
}

CallNotes CallWatch::Notes() const {
  CallNotes notes;
  notes.timed_out = timed_out_;
  notes.before_dialog = timed_out_ && !saw_dialog_;
  notes.library_message = message_;
  notes.box_closed = box_closed_;
  return notes;
}
