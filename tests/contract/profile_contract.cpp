// The user's profile (win.ini) as the suite relies on it: the default
// printer's entry, the installed printers' section, reads cut at the buffer,
// defaults for missing entries, removal by a null text.
#include <cstring>
#include <string>
#include <vector>

#include "tests/contract/contract.h"

namespace {

std::string Read(const char* section, const char* key, const char* fallback, DWORD size, DWORD* count) {
  std::vector<char> buffer(size + 8, '#');
  *count = GetProfileStringA(section, key, fallback, buffer.data(), size);
  return std::string(buffer.data());
}

}  // namespace

// "windows"/"device" holds the default printer, its driver and its port;
// "devices" names every printer, with a driver and a port of its own.
CONTRACT(profile_device_entry_names_the_default_printer) {
  DWORD n = 0;
  const std::string entry = Read("windows", "device", ",,,", 250, &n);
  CHECK_EQ(entry.size(), static_cast<size_t>(n));
  CHECK_STR(rig::PrinterA() + ",", entry.substr(0, rig::PrinterA().size() + 1));
  const size_t second = entry.find(',', rig::PrinterA().size() + 1);
  CHECK(second != std::string::npos && second + 1 < entry.size());

  for (const std::string& printer : {rig::PrinterA(), rig::PrinterB()}) {
    const std::string devices = Read("devices", printer.c_str(), "", 5000, &n);
    wtest::Note(printer + "=" + devices);
    const size_t comma = devices.find(',');
    CHECK(comma != std::string::npos && comma > 0 && comma + 1 < devices.size());
  }
  // Without a key: every key of the section, each ending in a zero, the list
  // in a second one; the count leaves out the last zero.
  std::vector<char> list(5000, '#');
  n = GetProfileStringA("devices", nullptr, "", list.data(), static_cast<DWORD>(list.size()));
  REQUIRE(n >= 2 && n < list.size());
  CHECK_EQ('\0', list[n]);
  CHECK_EQ('\0', list[n - 1]);
  std::vector<std::string> names;
  for (size_t at = 0; at < n; at += names.back().size() + 1) names.push_back(list.data() + at);
  bool has_a = false, has_b = false;
  for (const std::string& name : names) {
    has_a = has_a || name == rig::PrinterA();
    has_b = has_b || name == rig::PrinterB();
  }
  CHECK(has_a);
  CHECK(has_b);
}

// A read takes at most the buffer's size less one, and says how much it took.
CONTRACT(profile_read_is_cut_at_the_buffer_size) {
  REQUIRE(WriteProfileStringA(rig::kScratchSection, "entry", "abcdefghij"));
  struct Case {
    DWORD size;
    const char* text;
  } cases[] = {{11, "abcdefghij"}, {10, "abcdefghi"}, {5, "abcd"}, {2, "a"}, {1, ""}};
  for (const Case& c : cases) {
    DWORD n = 0;
    CHECK_STR(c.text, Read(rig::kScratchSection, "entry", ",,,", c.size, &n));
    CHECK_EQ(std::strlen(c.text), static_cast<size_t>(n));
  }
}

// A missing entry gives the default (also cut to the buffer); a null default
// gives nothing; an entry that is there but empty is empty.
CONTRACT(profile_missing_entry_gives_the_default) {
  DWORD n = 0;
  CHECK_STR(",,,", Read(rig::kScratchSection, "absent", ",,,", 250, &n));
  CHECK_EQ(3u, n);
  CHECK_STR("", Read(rig::kScratchSection, "absent", nullptr, 250, &n));
  CHECK_EQ(0u, n);
  CHECK_STR("abc", Read(rig::kScratchSection, "absent", "abcdef", 4, &n));
  CHECK_EQ(3u, n);
  REQUIRE(WriteProfileStringA(rig::kScratchSection, "blank", ""));
  CHECK_STR("", Read(rig::kScratchSection, "blank", ",,,", 250, &n));
  CHECK_EQ(0u, n);
}

// A null text removes the entry (and removing a missing one succeeds).
CONTRACT(profile_write_of_a_null_text_removes_the_entry) {
  REQUIRE(WriteProfileStringA(rig::kScratchSection, "entry", "value"));
  DWORD n = 0;
  CHECK_STR("value", Read(rig::kScratchSection, "entry", ",,,", 250, &n));
  CHECK(WriteProfileStringA(rig::kScratchSection, "entry", nullptr));
  CHECK_STR(",,,", Read(rig::kScratchSection, "entry", ",,,", 250, &n));
  CHECK(WriteProfileStringA(rig::kScratchSection, "entry", nullptr));
  CHECK(WriteProfileStringA(rig::kScratchSection, "Entry", "again"));
  CHECK_STR("again", Read(rig::kScratchSection, "ENTRY", ",,,", 250, &n));
}

namespace {

// Removes an entry of the "windows" section when the case ends, however it ends.
struct WindowsEntry {
  const char* key;
  ~WindowsEntry() { WriteProfileStringA("windows", key, nullptr); }
};

}  // namespace

// The sections the system keeps in the registry ("windows" among them) hold
// wide texts whole: a text the code page lacks reads back whole through the
// wide form, cut at the buffer in WCHARs, and as the code page gives it
// through the ANSI form.
CONTRACT(profile_wide_text_round_trips_in_the_windows_section) {
  WindowsEntry entry{"SuiteContractEntry"};
  const contract::WideString windows = contract::Wide(u"windows"), key = contract::Wide(u"SuiteContractEntry");
  const contract::WideString text = contract::Wide(u"\u0391\u03a9\u2192x \u4e2d");
  REQUIRE(WriteProfileStringW(windows.c_str(), key.c_str(), text.c_str()));
  WCHAR wide[64];
  CHECK_EQ(static_cast<DWORD>(text.size()), GetProfileStringW(windows.c_str(), key.c_str(), nullptr, wide, 64));
  CHECK_STR(contract::Utf8(text), contract::Utf8(wide));
  CHECK_EQ(3u, GetProfileStringW(windows.c_str(), key.c_str(), nullptr, wide, 4));
  CHECK_STR(u8"\u0391\u03a9\u2192", contract::Utf8(wide));
  DWORD n = 0;
  CHECK_STR("?O?x ?", Read("windows", "SuiteContractEntry", "", 64, &n));
  // Missing: the default, or nothing for a null one.
  const contract::WideString missing = contract::Wide(u"SuiteContractMissing"), fallback = contract::Wide(u"d");
  CHECK_EQ(1u, GetProfileStringW(windows.c_str(), missing.c_str(), fallback.c_str(), wide, 64));
  CHECK_EQ(0u, GetProfileStringW(windows.c_str(), missing.c_str(), nullptr, wide, 64));
  CHECK(WriteProfileStringW(windows.c_str(), key.c_str(), nullptr));
  CHECK_EQ(0u, GetProfileStringW(windows.c_str(), key.c_str(), nullptr, wide, 64));
}

// A section of win.ini that the system does not keep in the registry is
// ANSI: a wide text written there passes through the code page.
CONTRACT(profile_wide_text_in_an_ansi_section_passes_through_the_code_page) {
  const contract::WideString section = contract::Wide(u"SuiteContract"), key = contract::Wide(u"entry");
  REQUIRE(WriteProfileStringW(section.c_str(), key.c_str(), contract::Wide(u"\u03b1\u2192b").c_str()));
  WCHAR wide[16];
  CHECK_EQ(3u, GetProfileStringW(section.c_str(), key.c_str(), nullptr, wide, 16));
  CHECK_STR("a?b", contract::Utf8(wide));
}
