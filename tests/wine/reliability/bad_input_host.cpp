// Bad input through the real Korvel.dll under Wine, a representative part of
// the native tables: null, blank, 100 000-byte and high-byte texts, numbers
// at the ends of the range, and printer names the spooler does not know.
// Every call ends, gives its result, and leaves the user's settings as they were.
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/wine/harness/wtest.h"
#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using PreviewListFn = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, LPCSTR);
using BufferFn = int(WINAPI*)(LPSTR);
using UnitBufferFn = int(WINAPI*)(int, LPSTR);

HMODULE Korvel() {
  static HMODULE module = wtest::LoadBesideExe("Korvel.dll");
  return module;
}

std::string HighBytes() {
  std::string s;
  for (int i = 0; i < 512; ++i) s += static_cast<char>(0x80 + i % 0x80);
  return s;
}

bool SameState(const reliability::UserState& a, const reliability::UserState& b) {
  return a.Lines() == b.Lines();
}

TEST(print_takes_bad_texts_in_every_text_parameter) {
  REQUIRE(reliability::ArrangeUser());
  auto print = wtest::GetExport<PrintFn>(Korvel(), "KorvelExecWBPrint");
  REQUIRE(print != nullptr);
  const reliability::UserState before = reliability::UserState::Read();
  const std::string big(100000, 'x');
  const std::string high = HighBytes();
  const char* texts[] = {nullptr, "", " \t\r\n ", big.c_str(), high.c_str(), "|;,|;,"};
  for (int param = 0; param < 5; ++param) {
    for (const char* t : texts) {
      const char* p[5] = {"", "", "", "", ""};
      p[param] = t;
      // Margins, header, footer and paper take any text; an unknown printer
      // leaves the default printer to print on.
      const int r = print("about:blank", 0, p[0], p[1], p[2], p[3], 1, 1, param == 4 ? t : "");
      CHECK_EQ(1, r);
      CHECK(SameState(before, reliability::UserState::Read()));
    }
  }
}

TEST(numbers_at_the_ends_of_the_range) {
  REQUIRE(reliability::ArrangeUser());
  auto print = wtest::GetExport<PrintFn>(Korvel(), "KorvelExecWBPrint");
  auto margins = wtest::GetExport<UnitBufferFn>(Korvel(), "KorvelGetMargins");
  auto paper = wtest::GetExport<UnitBufferFn>(Korvel(), "KorvelGetPaperSize");
  REQUIRE(print && margins && paper);
  const reliability::UserState before = reliability::UserState::Read();
  for (int n : {INT_MIN, -1, 0, INT_MAX}) {
    // Orientation: anything but 2 is portrait. Copies of none or fewer print nothing.
    CHECK_EQ(1, print("about:blank", 0, "", "", "", "", n, 1, ""));
    if (n <= 0) CHECK_EQ(1, print("about:blank", 0, "", "", "", "", 1, n, ""));
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    CHECK_EQ(1, margins(n, buffer));
    CHECK_STR("", buffer);
    std::memset(buffer, '#', sizeof buffer);
    CHECK_EQ(1, paper(n, buffer));
    CHECK_STR("", buffer);
  }
  CHECK(SameState(before, reliability::UserState::Read()));
}

TEST(address_lists_of_separators_and_long_addresses) {
  REQUIRE(reliability::ArrangeUser());
  auto list = wtest::GetExport<PrintFn>(Korvel(), "KorvelExecWBPrintList");
  REQUIRE(list != nullptr);
  const reliability::UserState before = reliability::UserState::Read();
  const std::string long_address = "about:" + std::string(5000, 'a');
  const char* lists[] = {nullptr, "", " ;; ;", ";", long_address.c_str(), "about:blank;;about:blank"};
  for (const char* l : lists) {
    CHECK_EQ(1, list(l, 0, "", "", "", "", 1, 1, ""));
    CHECK(SameState(before, reliability::UserState::Read()));
  }
}

TEST(queries_write_exactly_their_text) {
  REQUIRE(reliability::ArrangeUser());
  auto name = wtest::GetExport<BufferFn>(Korvel(), "KorvelGetPrinterName");
  auto paper = wtest::GetExport<BufferFn>(Korvel(), "KorvelGetPaperName");
  REQUIRE(name && paper);
  for (BufferFn fn : {name, paper}) {
    char buffer[4096];
    std::memset(buffer, '#', sizeof buffer);
    CHECK_EQ(1, fn(buffer));
    const size_t n = strnlen(buffer, sizeof buffer);
    REQUIRE(n + 1 < sizeof buffer);
    CHECK(n > 0);
    CHECK_EQ('#', buffer[n + 1]);
  }
}

}  // namespace

WTEST_MAIN()
