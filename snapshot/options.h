// Glimmo's options store under HKEY_LOCAL_MACHINE: one REG_SZ value "1" or
// "0" for each of the three options.
#pragma once

#include "platform/win.h"

// The options store under HKEY_LOCAL_MACHINE.
extern const char* const kOptionsKey;
enum { kRegistryTextSize = 256 };

// Sets SnapshotOptions from the store: an option is on when its value's text
// is "1", off for any other text, and left as it is when the value cannot be
// read as text.
void LoadSnapshotOptions();
// 1 and the value's text (cut after 255 characters) when it is a REG_SZ value
// of the key under HKEY_LOCAL_MACHINE; else 0 and the empty text.
int ReadRegistryText(LPCSTR key_path, LPCSTR value_name, char text[kRegistryTextSize]);
// 1 when the key was opened (or created volatile, with any missing key above
// it), the REG_SZ value written and the key closed.
int WriteRegistryText(LPCSTR key_path, LPCSTR value_name, LPCSTR text);
