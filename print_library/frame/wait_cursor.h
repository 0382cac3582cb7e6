// The counted wait cursor: the hourglass shows while the count is above zero,
// and the cursor saved when the first wait began comes back at the last end.
#pragma once

void BeginWaitCursor();
// Shows again what the count says (after something else set the cursor).
void RestoreWaitCursor();
void EndWaitCursor();
int WaitCursorCount();
