/*
 * Reads and writes the browser's page-setup values as text. Callers either pass a key they hold
 * open or name a value and have the key opened for that one read.
 */
#include "print_library/settings/page_setup_store.h"

#include "print_library/settings/setting_units.h"

UniqueKey OpenPageSetupKey() {
  return WalkFromSoftware(HKEY_CURRENT_USER, {"Microsoft", "Internet Explorer", "PageSetup"});
}

bool QueryPageSetupValue(HKEY key, const std::string& name, std::string* text) {
  RegistryData data;
  ValueRead read = QueryValueData(key, name, &data);
  if (text) *text = data.Text();
  // A value that exists but cannot be read also gives true.
  return read != ValueRead::Missing;
}

std::string ReadPageSetupValue(const std::string& name) {
  UniqueKey key = OpenPageSetupKey();
  if (!key) return std::string();
  std::string text;
  QueryPageSetupValue(key.get(), name, &text);
  return text;
}

MarginRect ReadPageSetupMargins() {
  // Each read opens the key anew, so the four margins are not one snapshot: another program's
  // write can fall between them.
  MarginRect m{};
  m.left = InchesTextToThousandths(ReadPageSetupValue("margin_left"));
  m.right = InchesTextToThousandths(ReadPageSetupValue("margin_right"));
  m.top = InchesTextToThousandths(ReadPageSetupValue("margin_top"));
  m.bottom = InchesTextToThousandths(ReadPageSetupValue("margin_bottom"));
  return m;
}

bool WritePageSetupValue(HKEY key, const std::string& name, const std::string& text) {
  // The whole text up to its first zero byte, however long: a cut text would
  // change the user's setting.
  return WriteValueData(key, name, RegistryData::Sz(text));
}
