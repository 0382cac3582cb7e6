// The browser's page-setup values under
// HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\PageSetup.
// Values are only ever read and rewritten, never created or deleted.
#pragma once

#include <string>

#include "platform/win.h"
#include "platform/owners.h"
#include "print_library/settings/key_walk.h"
#include "print_library/settings/values.h"

// Opens (creating missing levels of) the page-setup key; empty when any level
// cannot be reached.
UniqueKey OpenPageSetupKey();

// True and the value's text (up to its first zero byte) when the value exists.
bool QueryPageSetupValue(HKEY key, const std::string& name, std::string* text);

// The value's text; empty when the key or the value is missing.
std::string ReadPageSetupValue(const std::string& name);

// The four page-setup margins (inch texts) in thousandths of an inch, read in
// the order left, right, top, bottom; a missing value reads as 0.
MarginRect ReadPageSetupMargins();

// Writes `text` as a REG_SZ value: true when the registry took it.
bool WritePageSetupValue(HKEY key, const std::string& name, const std::string& text);
