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
