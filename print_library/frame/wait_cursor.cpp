/*
 * Nests waits with one count: the first begin saves the cursor it replaced, and the end that
 * returns the count to zero puts it back.
 */
#include "print_library/frame/wait_cursor.h"

#include "platform/win.h"

namespace {
// Process-wide as the application object's was; requests never overlap.
int g_count = 0;
HCURSOR g_saved = nullptr;

HCURSOR Hourglass() { return LoadCursorA(nullptr, IDC_WAIT); }
}  // namespace

void BeginWaitCursor() {
  HCURSOR previous = SetCursor(Hourglass());
  // An inner begin would save the hourglass itself, so only the outermost one saves.
  if (g_count++ == 0) g_saved = previous;
}

void RestoreWaitCursor() {
  if (g_count > 0)
    SetCursor(Hourglass());
  else if (g_saved)
    SetCursor(g_saved);
}

void EndWaitCursor() {
  if (g_count == 0) return;
  if (--g_count == 0) SetCursor(g_saved);
}

int WaitCursorCount() { return g_count; }
