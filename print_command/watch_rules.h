// What KorvelPrint's watch decides while one call of the library runs: a
// plain object fed what the watch sees in each round (the calling thread's
// dialogs, a message box of the library and its text, the time gone by),
// which says what to close and when to tell a waiting request to give up,
// and, once the call has returned, what the call met. The program's watch
// (machine_win.cpp) looks, acts and takes the quit message back as it says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The watch looks five times a second; a dialog still open past the timeout
// is told to close again in every round.
constexpr uint32_t kWatchPeriodMs = 200;

// How one call is watched.
struct WatchPolicy {
  uint32_t timeout_ms = 0;  // the call is ended once it has run this long; 0 never
  // True where a user answers: the library's message boxes then wait for
  // them (a print through its dialog, a preview, the page-setup dialog).
  // False for a silent print and the queries: a box is closed at once, and
  // its text is the call's cause.
  bool boxes_wait = false;
};

// A window as the watch names it (its handle, in the program).
typedef uintptr_t WatchedWindow;

// One round's look at the calling thread's windows.
struct WatchSight {
  uint32_t elapsed_ms = 0;
  std::vector<WatchedWindow> dialogs;  // every dialog of the thread, the library's boxes among them
  WatchedWindow library_box = 0;       // one of them, captioned as the library's boxes are; 0 none
  std::string library_box_text;        // its text, "" while it has none yet
};

// What to do after that look.
struct WatchActions {
  std::vector<WatchedWindow> close;  // WM_CLOSE to each
  bool post_quit = false;            // WM_QUIT to the calling thread, ending its wait for the request lock
};

// What one call met besides its result.
struct CallNotes {
  bool timed_out = false;       // it had no result by the timeout and was ended
  bool before_dialog = false;   // it was ended before the request had opened its dialog
  std::string library_message;  // the text of a message box the library showed, or ""
  bool box_closed = false;      // that box was closed at once, nobody being there to answer it
  unsigned long last_error = 0; // the thread's last error after a failed call, 0 none
  std::string last_error_text;  // the system's text for it
};

class CallWatch {
 public:
  explicit CallWatch(const WatchPolicy& policy) : policy_(policy) {}

  // The round's decisions.
  WatchActions Look(const WatchSight& sight);
  // The quit message Look asked for was posted (false: the thread had no queue yet).
  void QuitPosted(bool posted) { quit_posted_ = quit_posted_ || posted; }

  // Once the call has returned: a quit message posted for it must be taken
  // back from the thread's queue, or the next call would meet it and end at once.
  bool TakeBackQuit() const { return quit_posted_; }
  // What the call met (its last error is the runner's to add).
  CallNotes Notes() const;

 private:
  const WatchPolicy policy_;
  bool timed_out_ = false;
  bool saw_dialog_ = false;  // a dialog that is not a box of the library: the request's, or one over it
  bool quit_posted_ = false;
  bool box_closed_ = false;
  std::string message_;
};
