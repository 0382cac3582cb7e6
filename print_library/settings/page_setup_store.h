// The browser's page-setup values under
// HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\PageSetup.
// Values are only ever read and rewritten, never created or deleted. On the
// NT family they are read and written with the registry's Unicode functions,
// so that a text in any script comes back as it was; on the 95/98 family,
// whose registry is ANSI, with the ANSI ones. Texts are UTF-8 here.
#pragma once

#include <string>

#include "platform/win.h"
#include "platform/owners.h"
#include "platform/registry_value.h"
#include "print_library/settings/key_walk.h"
#include "print_library/settings/values.h"

// Opens (creating missing levels of) the page-setup key; empty when any level
// cannot be reached.
UniqueKey OpenPageSetupKey();

// The form in which this system's values are read: UTF-16 where the
// registry's Unicode functions are there, else the code page.
ValueForm StoredForm();

// A value's data as stored, read in `form` (Unreadable where that form's
// functions are not to be had). `size_status` (optional) receives the result
// of the size query: why a value is Missing.
ValueRead ReadStoredValue(HKEY key, const std::string& name, ValueForm form, StoredValue* value,
                          LONG* size_status = nullptr);
// Writes the value with exactly its type and bytes, by the functions of its
// form: true when the registry took it.
bool WriteStoredValue(HKEY key, const std::string& name, const StoredValue& value);

// The REG_SZ value of `text` (up to its first zero byte) in this system's form.
StoredValue StoredText(const std::string& text);
// A stored value's text, up to its first zero: its characters when its type
// is a text's, else its bytes as they are.
std::string TextOfStored(const StoredValue& value);

// True and the value's text when the value exists (its text empty when its
// data cannot be read).
bool QueryPageSetupValue(HKEY key, const std::string& name, std::string* text);

// The value's text; empty when the key or the value is missing.
std::string ReadPageSetupValue(const std::string& name);

// The four page-setup margins (inch texts) in thousandths of an inch, read in
// the order left, right, top, bottom; a missing value reads as 0.
MarginRect ReadPageSetupMargins();

// Writes `text` as a REG_SZ value: true when the registry took it.
bool WritePageSetupValue(HKEY key, const std::string& name, const std::string& text);
