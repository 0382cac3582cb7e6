// One run of Glimmo, from the command line to the printed page.
#pragma once

#include "platform/win.h"
#include "snapshot/owners.h"

// The pause between the printer choice and the capture: the user's time to
// bring the window to be printed to the front (the options dialog, or the
// program that started Glimmo, is in front until then).
constexpr DWORD kPauseBeforeCaptureMs = 2000;
// The print job's name.
constexpr char kSnapshotDocumentName[] = "Glimmo!";

// The part of a full command line after the program's name and the blanks
// that follow it (a quoted name ends at the next quote; an unquoted one at
// the first character of code 32 or below).
LPCSTR CommandLineTail(LPCSTR command_line);
// The program: keeps the instance, runs the snapshot for the command line's
// tail and gives the exit code, which is always 0.
int RunGlimmo(HINSTANCE instance, LPCSTR command_line);
// One run; an empty tail prints at once on the default printer, any other
// shows the options dialog first. What it holds past the capture goes into `run`.
void TakeSnapshot(SnapshotRun* run, LPCSTR tail);
// The run after its pause: captures the window, converts it, gives back the
// capture, prints the copy on the printer and gives the copy back; gives
// PrintDibPage's status.
WORD PrintSnapshot(SnapshotRun* run, HWND window, HDC printer) noexcept;
