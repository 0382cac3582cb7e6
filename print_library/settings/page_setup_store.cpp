/*
 * Turns UTF-8 texts into the bytes the registry holds for the page-setup values, and back.
 * StoredForm chooses between UTF-16 and the code page; ReadStoredValue and WriteStoredValue then
 * move a value's raw type and bytes through the functions of its form. The text functions are
 * built on these two: a query decodes what was read with TextOfStored, and a write encodes with
 * StoredText first.
 */
#include "print_library/settings/page_setup_store.h"

#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/utf.h"
#include "print_library/base/unicode_functions.h"
#include "print_library/settings/setting_units.h"

namespace {

// The registry's two Unicode functions, or null where either is missing.
const UnicodeFunctions* RegistryUnicode() {
  // Both or neither: with only one of them, values would be read in one form and written in the
  // other.
  const UnicodeFunctions* w = Unicode();
  return w && w->RegQueryValueExW && w->RegSetValueExW ? w : nullptr;
}

// Asks for the size, then for the data: a failure of the first call gives Missing, of the second
// Unreadable, and `value` is filled only when both succeed.
ValueRead ReadWide(const UnicodeFunctions& w, HKEY key, const std::string& name, StoredValue* value,
                   LONG* size_status) {
  const WideText wide_name = Utf16FromUtf8(name);
  DWORD type = 0;
  DWORD size = 0;
  const LONG sized = w.RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, nullptr, &size);
  if (size_status) *size_status = sized;
  if (sized != ERROR_SUCCESS) return ValueRead::Missing;
  // A spare unit so that a zero-sized answer still has a buffer.
  std::vector<BYTE> data(static_cast<size_t>(size) + sizeof(WCHAR), 0);
  // The size passed leaves out the spare unit, so data that has grown since the first call is
  // refused with ERROR_MORE_DATA, not cut.
  DWORD read = size;
  if (w.RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, data.data(), &read) != ERROR_SUCCESS)
    return ValueRead::Unreadable;
  value->type = type;
  // The second call's count is the one kept, as the data may have shrunk meanwhile.
  value->bytes.assign(reinterpret_cast<const char*>(data.data()), read > size ? size : read);
  value->form = ValueForm::Utf16;
  return ValueRead::Read;
}

}  // namespace

UniqueKey OpenPageSetupKey() {
  return WalkFromSoftware(HKEY_CURRENT_USER, {"Microsoft", "Internet Explorer", "PageSetup"});
}

ValueForm StoredForm() { return RegistryUnicode() ? ValueForm::Utf16 : ValueForm::CodePage; }

ValueRead ReadStoredValue(HKEY key, const std::string& name, ValueForm form, StoredValue* value,
                          LONG* size_status) {
  *value = StoredValue();
  if (form == ValueForm::Utf16) {
    const UnicodeFunctions* w = RegistryUnicode();
    if (!w) return ValueRead::Unreadable;
    return ReadWide(*w, key, name, value, size_status);
  }
  RegistryData data;
  const ValueRead read = QueryValueData(key, CodePageFromUtf8(name), &data, size_status);
  *value = StoredValue(data, ValueForm::CodePage);
  return read;
}

bool WriteStoredValue(HKEY key, const std::string& name, const StoredValue& value) {
  if (value.form == ValueForm::CodePage) return WriteValueData(key, CodePageFromUtf8(name), value);
  const UnicodeFunctions* w = RegistryUnicode();
  if (!w) return false;
  const WideText wide_name = Utf16FromUtf8(name);
  // As with the ANSI function: a unit after the bytes that is not zero keeps
  // a text exactly as long as it was.
  std::string buffer = value.bytes;
  buffer.append("\x01\x01", 2);
  return w->RegSetValueExW(key, wide_name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(buffer.data()),
                           static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
}

StoredValue StoredText(const std::string& text) {
  const std::string whole = text.substr(0, text.find('\0'));
  if (StoredForm() == ValueForm::CodePage) return StoredValue(RegistryData::Sz(CodePageFromUtf8(whole)));
  const WideText wide = Utf16FromUtf8(whole);
  StoredValue v;
  v.type = REG_SZ;
  // The terminating zero is stored too: "0.5" becomes four units, 8 bytes.
  v.bytes.assign(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(WCHAR));
  v.form = ValueForm::Utf16;
  return v;
}

std::string TextOfStored(const StoredValue& value) {
  if (!IsTextType(value.type)) return value.Text();
  if (value.form == ValueForm::CodePage) return Utf8FromCodePage(value.Text());
  // An odd last byte is dropped: 7 bytes give 3 units. Copying avoids reading the bytes as WCHAR
  // in place, and c_str() supplies an ending zero where the stored data has none.
  WideText units(value.bytes.size() / sizeof(WCHAR), 0);
  if (!units.empty()) std::memcpy(&units[0], value.bytes.data(), units.size() * sizeof(WCHAR));
  return Utf8FromUtf16(units.c_str());
}

bool QueryPageSetupValue(HKEY key, const std::string& name, std::string* text) {
  StoredValue value;
  const ValueRead read = ReadStoredValue(key, name, StoredForm(), &value);
  if (text) *text = read == ValueRead::Read ? TextOfStored(value) : std::string();
  return read != ValueRead::Missing;
}

std::string ReadPageSetupValue(const std::string& name) {
  UniqueKey key = OpenPageSetupKey();
  if (!key) return std::string();
  std::string text;
  QueryPageSetupValue(key.get(), name, &text);
  return text;
}

// Each side opens and closes the key by itself, so a change made by another program between two
// reads shows in the later sides only. "0.75" gives 750.
MarginRect ReadPageSetupMargins() {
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
  return WriteStoredValue(key, name, StoredText(text));
}
