// The registry as the suite relies on it: access rights of handles and of
// keys, value types and sizes, size queries, missing levels, volatile keys.
#include <cstring>
#include <set>
#include <string>

#include "tests/contract/contract.h"

namespace {

std::string Scratch(const std::string& below = std::string()) {
  return below.empty() ? std::string(rig::kScratchKey) : std::string(rig::kScratchKey) + "\\" + below;
}

HKEY Create(const std::string& path, DWORD options = REG_OPTION_NON_VOLATILE, LONG* status = nullptr,
            DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                           &key, disposition);
  if (status) *status = r;
  return r == ERROR_SUCCESS ? key : nullptr;
}

HKEY Open(const std::string& path, REGSAM access, LONG* status = nullptr) {
  HKEY key = nullptr;
  LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
  if (status) *status = r;
  return r == ERROR_SUCCESS ? key : nullptr;
}

LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

}  // namespace

CONTRACT(platform_constants_have_their_windows_values) {
  CHECK_EQ(0x0001, KEY_QUERY_VALUE);
  CHECK_EQ(0x0002, KEY_SET_VALUE);
  CHECK_EQ(0x0004, KEY_CREATE_SUB_KEY);
  CHECK_EQ(0x0008, KEY_ENUMERATE_SUB_KEYS);
  CHECK_EQ(0x20019, KEY_READ);
  CHECK_EQ(0x20006, KEY_WRITE);
  CHECK_EQ(0x2001F, KEY_READ | KEY_WRITE);
  CHECK_EQ(0xF003F, KEY_ALL_ACCESS);
  CHECK_EQ(1, REG_SZ);
  CHECK_EQ(3, REG_BINARY);
  CHECK_EQ(4, REG_DWORD);
  CHECK_EQ(0, REG_OPTION_NON_VOLATILE);
  CHECK_EQ(1, REG_OPTION_VOLATILE);
  CHECK_EQ(1, REG_CREATED_NEW_KEY);
  CHECK_EQ(2, REG_OPENED_EXISTING_KEY);
  CHECK_EQ(234, ERROR_MORE_DATA);
  CHECK_EQ(122, ERROR_INSUFFICIENT_BUFFER);
  CHECK_EQ(1021, ERROR_CHILD_MUST_BE_VOLATILE);
  CHECK_EQ(1801, ERROR_INVALID_PRINTER_NAME);
  CHECK_EQ(0x1, DM_ORIENTATION);
  CHECK_EQ(0x2, DM_PAPERSIZE);
  CHECK_EQ(0x100, DM_COPIES);
  CHECK_EQ(2, DM_OUT_BUFFER);
  CHECK_EQ(8, DM_IN_BUFFER);
  CHECK_EQ(8, JOB_STATUS_SPOOLING);
  CHECK_EQ(16, JOB_STATUS_PRINTING);
  CHECK_EQ(1, PRINTER_ATTRIBUTE_QUEUED);
  CHECK_EQ(2, PRINTER_ATTRIBUTE_DIRECT);
  CHECK_EQ(0x1A, WM_WININICHANGE);
  CHECK_EQ(0x1B, WM_DEVMODECHANGE);
  CHECK_EQ(0x113, WM_TIMER);
  CHECK_EQ(31, SE_ERR_NOASSOC);
  CHECK_EQ(40u, sizeof(BITMAPINFOHEADER));
  CHECK_EQ(156u, sizeof(DEVMODEA));
}

// A handle can do only what it was opened for.
CONTRACT(registry_handle_does_only_what_it_was_opened_for) {
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  CHECK_EQ(ERROR_SUCCESS, Set(key, "present", REG_SZ, std::string("x\0", 2)));
  RegCloseKey(key);

  HKEY reader = Open(Scratch(), KEY_READ);
  REQUIRE(reader != nullptr);
  CHECK_EQ(ERROR_ACCESS_DENIED, Set(reader, "written", REG_SZ, std::string("y\0", 2)));
  CHECK_EQ(ERROR_ACCESS_DENIED, RegDeleteValueA(reader, "present"));
  DWORD size = 0;
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(reader, "written", nullptr, nullptr, nullptr, &size));
  // Creating a sub-key needs the parent handle's right to create one.
  HKEY child = nullptr;
  CHECK_EQ(WINDOWS_OR_WINE(ERROR_ACCESS_DENIED, ERROR_SUCCESS,
                           "Wine does not check the parent handle's right to create sub-keys"),
           RegCreateKeyExA(reader, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
  if (child) RegCloseKey(child);
  RegCloseKey(reader);

  HKEY writer = Open(Scratch(), KEY_SET_VALUE);
  REQUIRE(writer != nullptr);
  CHECK_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(writer, "present", nullptr, nullptr, nullptr, &size));
  CHECK_EQ(ERROR_SUCCESS, Set(writer, "written", REG_SZ, std::string("y\0", 2)));
  RegCloseKey(writer);
}

// A key whose security grants only reading cannot be opened, nor created
// over, for reading and writing; for reading alone it opens.
CONTRACT(registry_key_security_refuses_the_rights_it_does_not_grant) {
  HKEY key = Create(Scratch("Locked"));
  REQUIRE(key != nullptr);
  RegCloseKey(key);
  rig::GrantOnly(HKEY_CURRENT_USER, Scratch("Locked"), KEY_READ);

  LONG status = 0;
  HKEY both = Open(Scratch("Locked"), KEY_READ | KEY_WRITE, &status);
  CHECK_EQ(ERROR_ACCESS_DENIED, status);
  if (both) RegCloseKey(both);
  HKEY created = nullptr;
  CHECK_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExA(HKEY_CURRENT_USER, Scratch("Locked").c_str(), 0, nullptr, 0,
                                                KEY_READ | KEY_WRITE, nullptr, &created, nullptr));
  if (created) RegCloseKey(created);
  HKEY reader = Open(Scratch("Locked"), KEY_READ, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (reader) RegCloseKey(reader);
  // Every right of writing is refused, each right of reading granted.
  struct Asked {
    const char* what;
    REGSAM access;
    LONG want;
  } asked[] = {{"write", KEY_WRITE, ERROR_ACCESS_DENIED},
               {"set value", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
               {"create sub-key", KEY_CREATE_SUB_KEY, ERROR_ACCESS_DENIED},
               {"all", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
               {"query", KEY_QUERY_VALUE, ERROR_SUCCESS},
               {"enumerate", KEY_ENUMERATE_SUB_KEYS, ERROR_SUCCESS}};
  for (const Asked& a : asked) {
    wtest::Note(a.what);
    HKEY k = Open(Scratch("Locked"), a.access, &status);
    CHECK_EQ(a.want, status);
    if (k) RegCloseKey(k);
  }
  // Asked for what it may have, a handle gets the reading and cannot write.
  HKEY most = Open(Scratch("Locked"), MAXIMUM_ALLOWED, &status);
  REQUIRE_EQ(ERROR_SUCCESS, status);
  CHECK_EQ(ERROR_ACCESS_DENIED, Set(most, "v", REG_SZ, std::string("x\0", 2)));
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(most, "v", nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(most);
}

// What is stored is what a size query reports and a read gives back, whatever
// the type. A text whose size leaves out a terminating zero that follows it
// gets the zero counted; one with no zero after it is kept without, and a
// read with room to spare adds one after it without counting it.
CONTRACT(registry_values_keep_their_type_and_size) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;  // what the write's pointer points at
    DWORD size;        // the size the write gives
    std::string kept;  // what a read gives within the size it reports
    bool zero_after;   // a read with room to spare puts a zero after it
  } cases[] = {
      {"text with zero", REG_SZ, std::string("abc\0", 4), 4, std::string("abc\0", 4), false},
      {"zero left out", REG_SZ, std::string("abc\0", 4), 3, std::string("abc\0", 4), false},
      {"no zero after", REG_SZ, std::string("abcX", 4), 3, std::string("abc", 3), true},
      {"empty text", REG_SZ, std::string("\0", 1), 1, std::string("\0", 1), false},
      {"no bytes", REG_SZ, std::string("\0", 1), 0, std::string(), false},
      {"zero inside", REG_SZ, std::string("ab\0cd\0", 6), 6, std::string("ab\0cd\0", 6), false},
      {"binary", REG_BINARY, std::string("\x01\x02\x03\x00", 4), 3, std::string("\x01\x02\x03", 3), false},
      {"number", REG_DWORD, std::string("\x2A\x00\x00\x00", 4), 4, std::string("\x2A\x00\x00\x00", 4), false},
  };
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  for (const Case& c : cases) {
    wtest::Note(c.name);
    CHECK_EQ(ERROR_SUCCESS,
             RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()), c.size));
    DWORD type = 0, size = 0xFFFF;
    CHECK_EQ(ERROR_SUCCESS, RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size));
    CHECK_EQ(c.type, type);
    CHECK_EQ(c.kept.size(), static_cast<size_t>(size));
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    size = sizeof buffer;
    CHECK_EQ(ERROR_SUCCESS,
             RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
    REQUIRE_EQ(c.kept.size(), static_cast<size_t>(size));
    CHECK(std::string(buffer, size) == c.kept);
    CHECK_EQ(c.zero_after ? '\0' : 'x', buffer[size]);
  }
  RegCloseKey(key);
}

// A read into a buffer too small for the data says so and gives the size
// needed; a missing value is not found, whatever is asked.
CONTRACT(registry_query_with_a_small_buffer_gives_more_data_and_the_size) {
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  REQUIRE_EQ(ERROR_SUCCESS, Set(key, "greeting", REG_SZ, std::string("hello\0", 6)));
  char buffer[3] = {0, 0, 0};
  DWORD type = 0, size = sizeof buffer;
  CHECK_EQ(ERROR_MORE_DATA,
           RegQueryValueExA(key, "greeting", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
  CHECK_EQ(6u, size);
  CHECK_EQ(REG_SZ, type);
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "greeting", nullptr, nullptr, nullptr, nullptr));
  size = 0;
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "absent", nullptr, &type, nullptr, &size));
  size = sizeof buffer;
  CHECK_EQ(ERROR_FILE_NOT_FOUND,
           RegQueryValueExA(key, "absent", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key, "absent"));
  RegCloseKey(key);
}

// Opening stops at a missing level; creating makes every missing level.
CONTRACT(registry_open_stops_at_a_missing_level_and_create_makes_them_all) {
  LONG status = 0;
  CHECK(Open(Scratch("One\\Two"), KEY_READ, &status) == nullptr);
  CHECK_EQ(ERROR_FILE_NOT_FOUND, status);
  DWORD disposition = 0;
  HKEY key = Create(Scratch("One\\Two\\Three"), REG_OPTION_NON_VOLATILE, &status, &disposition);
  CHECK_EQ(ERROR_SUCCESS, status);
  CHECK_EQ(REG_CREATED_NEW_KEY, disposition);
  if (key) RegCloseKey(key);
  key = Create(Scratch("One\\Two\\Three"), REG_OPTION_NON_VOLATILE, &status, &disposition);
  CHECK_EQ(REG_OPENED_EXISTING_KEY, disposition);
  if (key) RegCloseKey(key);
  key = Open(Scratch("one\\TWO"), KEY_READ, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (key) RegCloseKey(key);
}

// A volatile key takes only volatile children; the levels a volatile create
// makes are all volatile; a key that exists keeps its kind.
CONTRACT(registry_volatile_parent_takes_only_volatile_children) {
  LONG status = 0;
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  RegCloseKey(key);
  key = Create(Scratch("Fleeting\\Middle\\Leaf"), REG_OPTION_VOLATILE, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (key) RegCloseKey(key);
  for (const char* parent : {"Fleeting", "Fleeting\\Middle"}) {
    wtest::Note(parent);
    key = Create(Scratch(std::string(parent) + "\\Lasting"), REG_OPTION_NON_VOLATILE, &status);
    CHECK_EQ(ERROR_CHILD_MUST_BE_VOLATILE, status);
    if (key) RegCloseKey(key);
    key = Create(Scratch(std::string(parent) + "\\AlsoFleeting"), REG_OPTION_VOLATILE, &status);
    CHECK_EQ(ERROR_SUCCESS, status);
    if (key) RegCloseKey(key);
  }
  // Opened again with the volatile option, a lasting key stays lasting.
  key = Create(Scratch("Lasting"), REG_OPTION_NON_VOLATILE, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (key) RegCloseKey(key);
  key = Create(Scratch("Lasting"), REG_OPTION_VOLATILE, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (key) RegCloseKey(key);
  key = Create(Scratch("Lasting\\Child"), REG_OPTION_NON_VOLATILE, &status);
  CHECK_EQ(ERROR_SUCCESS, status);
  if (key) RegCloseKey(key);
}

// A key's values enumerate by index, each once, in no promised order, then
// ERROR_NO_MORE_ITEMS; a name that does not fit with its zero is
// ERROR_MORE_DATA; the size given back counts the name without its zero.
CONTRACT(registry_values_enumerate_each_once_then_no_more_items) {
  HKEY key = Create(Scratch("Enum"));
  REQUIRE(key != nullptr);
  CHECK_EQ(ERROR_SUCCESS, Set(key, "first", REG_SZ, std::string("one", 4)));
  CHECK_EQ(ERROR_SUCCESS, Set(key, "second", REG_DWORD, std::string("\x02\0\0\0", 4)));
  std::set<std::string> seen;
  for (DWORD i = 0; i < 2; ++i) {
    char name[32];
    DWORD name_size = sizeof name, type = 0, data_size = 0;
    REQUIRE_EQ(ERROR_SUCCESS, RegEnumValueA(key, i, name, &name_size, nullptr, &type, nullptr, &data_size));
    CHECK_EQ(static_cast<DWORD>(std::strlen(name)), name_size);
    CHECK_EQ(4u, data_size);
    CHECK_EQ(std::string(name) == "first" ? static_cast<DWORD>(REG_SZ) : static_cast<DWORD>(REG_DWORD), type);
    seen.insert(name);
  }
  CHECK(seen == (std::set<std::string>{"first", "second"}));
  char name[32];
  DWORD name_size = sizeof name;
  CHECK_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(key, 2, name, &name_size, nullptr, nullptr, nullptr, nullptr));
  // "second" with its zero needs 7 bytes; "first" 6.
  DWORD small = 5;
  const LONG cut0 = RegEnumValueA(key, 0, name, &small, nullptr, nullptr, nullptr, nullptr);
  CHECK_EQ(ERROR_MORE_DATA, cut0);
  CHECK_EQ(ERROR_SUCCESS, RegFlushKey(key));
  RegCloseKey(key);
}

// A key with a key below it is not deleted (the NT family); a leaf is, and
// then is not found.
CONTRACT(registry_delete_takes_only_a_key_without_sub_keys) {
  HKEY parent = Create(Scratch("Parent"));
  HKEY child = Create(Scratch("Parent\\Child"));
  REQUIRE(parent != nullptr);
  REQUIRE(child != nullptr);
  RegCloseKey(child);
  CHECK_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, Scratch("Parent").c_str()));
  CHECK_EQ(ERROR_SUCCESS, RegDeleteKeyA(parent, "Child"));
  LONG status = 0;
  CHECK(Open(Scratch("Parent\\Child"), KEY_READ, &status) == nullptr);
  CHECK_EQ(ERROR_FILE_NOT_FOUND, status);
  RegCloseKey(parent);
  CHECK_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Scratch("Parent").c_str()));
}

namespace {

LONG SetWide(HKEY key, const contract::WideString& name, DWORD type, const contract::WideString& text,
             size_t units) {
  return RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(units * sizeof(WCHAR)));
}

}  // namespace

// The registry keeps texts in UTF-16: written whole through the wide form,
// a text reads back whole through it and, through the ANSI form, as the code
// page gives it, its size counting the ANSI bytes.
CONTRACT(registry_wide_text_reads_whole_wide_and_as_the_code_page_through_ansi) {
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  const contract::WideString text = contract::Wide(u"\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac &p \u4e2d\u6587");
  const contract::WideString name = contract::Wide(u"header");
  REQUIRE_EQ(ERROR_SUCCESS, SetWide(key, name, REG_SZ, text, text.size() + 1));
  DWORD type = 0, size = 0;
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size));
  CHECK_EQ(static_cast<DWORD>(REG_SZ), type);
  CHECK_EQ(static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)), size);
  std::vector<WCHAR> wide(64, 0x2323);
  size = static_cast<DWORD>(wide.size() * sizeof(WCHAR));
  REQUIRE_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(wide.data()),
                                              &size));
  CHECK_STR(contract::Utf8(text), contract::Utf8(wide.data()));
  // One WCHAR short: the size needed, and no data.
  size = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  CHECK_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(wide.data()),
                                              &size));
  CHECK_EQ(static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)), size);

  const char ansi[] = "??af??? &p ??";
  size = 0;
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "header", nullptr, &type, nullptr, &size));
  CHECK_EQ(static_cast<DWORD>(sizeof ansi), size);
  char narrow[64];
  std::memset(narrow, '#', sizeof narrow);
  size = sizeof narrow;
  REQUIRE_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "header", nullptr, &type, reinterpret_cast<BYTE*>(narrow), &size));
  CHECK_EQ(static_cast<DWORD>(sizeof ansi), size);
  CHECK_STR(ansi, narrow);
  size = 5;
  CHECK_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "header", nullptr, &type, reinterpret_cast<BYTE*>(narrow), &size));
  CHECK_EQ(static_cast<DWORD>(sizeof ansi), size);
  RegCloseKey(key);
}

// Written through the ANSI form, a text reads through the wide one as the
// code page's characters in UTF-16; a list of texts too; other data as it is.
CONTRACT(registry_ansi_value_reads_wide_as_its_code_page_characters) {
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  CHECK_EQ(ERROR_SUCCESS, Set(key, "plain", REG_SZ, std::string("caf\xe9 \x80", 7)));
  CHECK_EQ(ERROR_SUCCESS, Set(key, "list", REG_MULTI_SZ, std::string("a\0\x8a\0\0", 5)));
  CHECK_EQ(ERROR_SUCCESS, Set(key, "bytes", REG_BINARY, std::string("\x01\x02\x03", 3)));
  struct Case {
    const char16_t* name;
    DWORD size;
    const char* utf8;  // the data as UTF-8, zeros as '|'
  } cases[] = {{u"plain", 14, u8"caf\u00e9 \u20ac|"}, {u"list", 10, u8"a|\u0160||"}, {u"bytes", 3, nullptr}};
  for (const Case& c : cases) {
    wtest::Note(contract::Utf8(contract::Wide(c.name)));
    std::vector<BYTE> data(64, 0);
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    REQUIRE_EQ(ERROR_SUCCESS, RegQueryValueExW(key, contract::Wide(c.name).c_str(), nullptr, &type, data.data(),
                                                &size));
    CHECK_EQ(c.size, size);
    if (c.utf8) {
      std::string got = contract::Utf8(reinterpret_cast<const WCHAR*>(data.data()), size / sizeof(WCHAR));
      for (char& ch : got)
        if (ch == 0) ch = '|';
      CHECK_STR(c.utf8, got);
    } else {
      CHECK_EQ(0, std::memcmp(data.data(), "\x01\x02\x03", 3));
    }
  }
  RegCloseKey(key);
}

// Value names are texts too: a name the code page lacks is enumerated whole
// by the wide form (its size in WCHARs) and as the code page gives it by the
// ANSI one; names match in any letter case, Greek and accented letters too;
// the wide form deletes what it names.
CONTRACT(registry_wide_value_names_enumerate_whole_and_match_in_any_case) {
  HKEY key = Create(Scratch("Names"));
  REQUIRE(key != nullptr);
  const contract::WideString name = contract::Wide(u"n\u03a9\u2192");
  const contract::WideString one = contract::Wide(u"1");
  REQUIRE_EQ(ERROR_SUCCESS, SetWide(key, name, REG_SZ, one, 2));
  WCHAR wide[16];
  DWORD wide_size = 16, type = 0, data_size = 0;
  REQUIRE_EQ(ERROR_SUCCESS, RegEnumValueW(key, 0, wide, &wide_size, nullptr, &type, nullptr, &data_size));
  CHECK_EQ(3u, wide_size);
  CHECK_STR(contract::Utf8(name), contract::Utf8(wide));
  CHECK_EQ(4u, data_size);
  wide_size = 3;
  CHECK_EQ(ERROR_MORE_DATA, RegEnumValueW(key, 0, wide, &wide_size, nullptr, nullptr, nullptr, nullptr));
  char narrow[16];
  DWORD narrow_size = sizeof narrow;
  REQUIRE_EQ(ERROR_SUCCESS, RegEnumValueA(key, 0, narrow, &narrow_size, nullptr, &type, nullptr, &data_size));
  CHECK_STR("nO?", narrow);
  CHECK_EQ(2u, data_size);
  // The ANSI form of the name is another name.
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "nO?", nullptr, nullptr, nullptr, nullptr));
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, contract::Wide(u"N\u03c9\u2192").c_str(), nullptr, nullptr, nullptr,
                                           nullptr));
  REQUIRE_EQ(ERROR_SUCCESS, SetWide(key, contract::Wide(u"B\u00fcro"), REG_SZ, one, 2));
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, contract::Wide(u"B\u00dcRO").c_str(), nullptr, nullptr, nullptr,
                                           nullptr));
  CHECK_EQ(ERROR_SUCCESS, RegDeleteValueW(key, contract::Wide(u"n\u03c9\u2192").c_str()));
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, name.c_str()));
  RegCloseKey(key);
}

// A wide text whose size leaves out the zero that follows it gets it
// counted, as an ANSI one does; read with room to spare, a text kept
// without its zero gets one after it, not counted.
CONTRACT(registry_wide_text_without_its_zero) {
  HKEY key = Create(Scratch());
  REQUIRE(key != nullptr);
  const contract::WideString xyz = contract::Wide(u"xyz");
  const contract::WideString counted = contract::Wide(u"counted"), kept = contract::Wide(u"kept");
  REQUIRE_EQ(ERROR_SUCCESS, SetWide(key, counted, REG_SZ, xyz, 3));
  contract::WideString xyzw = contract::Wide(u"xyzw");
  REQUIRE_EQ(ERROR_SUCCESS, SetWide(key, kept, REG_SZ, xyzw, 3));
  DWORD size = 0;
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, counted.c_str(), nullptr, nullptr, nullptr, &size));
  CHECK_EQ(8u, size);
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(key, kept.c_str(), nullptr, nullptr, nullptr, &size));
  CHECK_EQ(6u, size);
  WCHAR data[8];
  for (WCHAR& c : data) c = '#';
  size = sizeof data;
  REQUIRE_EQ(ERROR_SUCCESS, RegQueryValueExW(key, kept.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size));
  CHECK_EQ(6u, size);
  CHECK_STR("xyz", contract::Utf8(data));
  RegCloseKey(key);
}
