// The library's message box: OK button and exclamation icon for a plain box,
// captioned with the library's file name without extension, owned by the
// last active popup of the calling thread's active window (or by no window),
// whose top-level window is disabled too while the box is up.
#pragma once

#include <string>

#include "platform/win.h"

// Shows `text` (UTF-8, whole in any script on the NT family); returns the
// button the user pressed.
int LibraryMessageBox(const std::string& text, UINT type = MB_OK);

// Shows the system's text for a Win32 error code in the library's message box
// ("System error N." where the system has none).
void ShowSystemErrorMessage(DWORD code);

// The caption: the module's file name without folder and extension.
std::string LibraryCaption();

// The caption rule on a path: "C:\\a\\Korvel2.dll" gives "Korvel2".
std::string CaptionFromModulePath(const std::string& path);
