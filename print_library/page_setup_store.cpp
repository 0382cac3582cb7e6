/*
 * Reads and writes text values in the current user's page-setup key. A read asks for the size,
 * then the data, and cuts the text at its first zero byte; one reader opens the key itself, while
 * the other functions work on a key the caller keeps open.
 */
#include "print_library/page_setup_store.h"

#include <cstring>
#include <vector>

#include "print_library/key_walk.h"

UniqueKey OpenPageSetupKey() {
  // Levels that do not exist are created, so even a read can leave an empty key behind.
  return WalkFromSoftware(HKEY_CURRENT_USER, {"Microsoft", "Internet Explorer", "PageSetup"});
}

PageSetupValueRead QueryPageSetupValueText(HKEY key, const std::string& name, std::string* text) {
  // Cleared first, so the text is empty for both Missing and Unreadable.
  if (text) text->clear();
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return PageSetupValueRead::Missing;
  // One spare byte so a zero-sized answer still has a buffer.
  std::vector<BYTE> data(static_cast<size_t>(size) + 1, 0);
  DWORD got = size;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS)
    return PageSetupValueRead::Unreadable;
  if (got > size) got = size;
  const char* bytes = reinterpret_cast<const char*>(data.data());
  // Stored data need not end in a zero: "A4" gives the same text from two bytes as from three.
  const void* zero = std::memchr(bytes, 0, got);
  if (text) text->assign(bytes, zero ? static_cast<const char*>(zero) - bytes : got);
  return PageSetupValueRead::Read;
}

// True also for a value whose data could not be fetched.
bool QueryPageSetupValue(HKEY key, const std::string& name, std::string* text) {
  return QueryPageSetupValueText(key, name, text) != PageSetupValueRead::Missing;
}

std::string ReadPageSetupValue(const std::string& name) {
  UniqueKey key = OpenPageSetupKey();
  if (!key) return std::string();
  std::string text;
  QueryPageSetupValue(key.get(), name, &text);
  return text;
}

void WritePageSetupValue(HKEY key, const std::string& name, const std::string& text) {
  // The whole text up to its first zero byte, however long: a cut text would
  // change the user's setting.
  const char* chars = text.c_str();
  // The closing zero counts, so "A4" is stored as 3 bytes.
  DWORD size = static_cast<DWORD>(std::strlen(chars) + 1);
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(chars), size);
}
