// The simulation's texts: kept in UTF-16 by every area as on the NT family,
// converted through the chosen ANSI code page by the ANSI functions, and
// the wide functions stubs on the 95/98 family.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/control/all.h"
#include "platform/win.h"

namespace {

const char kKey[] = "Software\\SimText";

std::string QueryAnsi(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char data[64] = {0};
  DWORD size = sizeof data;
  const LONG r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? std::string(data) : "(error " + std::to_string(r) + ")";
}

// The Greek code page keeps Greek texts through the ANSI functions and
// loses what the Western one keeps.
TEST(SimText, TheGreekCodePageKeepsGreekAndLosesWhatItLacks) {
  struct Case {
    UINT code_page;
    std::u16string text;
    std::string ansi;
  } cases[] = {
      {1252, u"\u0391\u03b8\u03ae\u03bd\u03b1", "????a"},
      {1253, u"\u0391\u03b8\u03ae\u03bd\u03b1", "\xc1\xe8\xde\xed\xe1"},
      {1252, u"B\u00fcro", "B\xfcro"},
      {1253, u"B\u00fcro", "B?ro"},
  };
  for (const Case& c : cases) {
    sim::Reset();
    sim::text::SetCodePage(c.code_page);
    EXPECT_EQ(GetACP(), c.code_page);
    sim::reg::SetText(HKEY_CURRENT_USER, kKey, "v", c.text);
    EXPECT_EQ(QueryAnsi(HKEY_CURRENT_USER, kKey, "v"), c.ansi) << c.code_page;
    // Written back through the ANSI functions, the code page's bytes are
    // its characters again.
    WCHAR wide[16] = {0};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, c.ansi.c_str(), -1, wide, 16), 0);
    EXPECT_EQ(sim::text::Of(wide) == c.text, sim::text::FitsCodePage(c.text)) << c.code_page;
  }
}

// The ANSI controls convert as the ANSI functions do; the wide ones keep the
// value as the registry keeps it.
TEST(SimText, RegistryControlsGiveTheAnsiViewAndTheStoredBytes) {
  sim::reg::SetText(HKEY_CURRENT_USER, kKey, u"n\u03a9", u"\u03a9\u2192");
  EXPECT_EQ(sim::reg::ValueNames(HKEY_CURRENT_USER, kKey), std::vector<std::string>{"nO"});
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kKey, u"N\u03c9"), std::string("O?\0", 3));
  EXPECT_EQ(sim::reg::StoredBytes(HKEY_CURRENT_USER, kKey, u"n\u03a9"), std::string("\xa9\x03\x92\x21\0\0", 6));
  EXPECT_EQ(sim::reg::TextW(HKEY_CURRENT_USER, kKey, u"n\u03a9"), u"\u03a9\u2192");
  // Bytes given as RegSetValueExA would take them are kept in UTF-16.
  sim::reg::SetValue(HKEY_CURRENT_USER, kKey, "a", REG_SZ, std::string("\x80", 1));
  EXPECT_EQ(sim::reg::StoredBytes(HKEY_CURRENT_USER, kKey, "a"), std::string("\xac\x20", 2));
  EXPECT_FALSE(sim::reg::HasValue(HKEY_CURRENT_USER, kKey, "nO"));
}

// On the 95/98 family each wide function is a stub: it fails with
// ERROR_CALL_NOT_IMPLEMENTED and gives nothing, while the conversions work.
TEST(SimText, WideFunctionsAreStubsOnThe9xFamily) {
  sim::reg::SetText(HKEY_CURRENT_USER, kKey, "v", "text");
  sim::profile::Set("windows", "device", "Office,winspool,LPT1:");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  sim::ole::SetPlatform(VER_PLATFORM_WIN32_WINDOWS);
  WCHAR buffer[64];
  const std::u16string v = u"v";
  struct Case {
    const char* name;
    std::function<bool()> fails;  // the stub's result says it failed
  } cases[] = {
      {"RegQueryValueExW",
       [&] {
         DWORD size = sizeof buffer;
         return RegQueryValueExW(key, v.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_CALL_NOT_IMPLEMENTED;
       }},
      {"RegSetValueExW",
       [&] {
         return RegSetValueExW(key, v.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(u"x"), 4) ==
                ERROR_CALL_NOT_IMPLEMENTED;
       }},
      {"RegEnumValueW",
       [&] {
         DWORD size = 64;
         return RegEnumValueW(key, 0, buffer, &size, nullptr, nullptr, nullptr, nullptr) ==
                ERROR_CALL_NOT_IMPLEMENTED;
       }},
      {"RegDeleteValueW", [&] { return RegDeleteValueW(key, v.c_str()) == ERROR_CALL_NOT_IMPLEMENTED; }},
      {"GetProfileStringW",
       [&] { return GetProfileStringW(u"windows", u"device", u"", buffer, 64) == 0; }},
      {"WriteProfileStringW", [&] { return !WriteProfileStringW(u"windows", u"device", u"x"); }},
      {"GetUserNameW",
       [&] {
         DWORD size = 64;
         return !GetUserNameW(buffer, &size);
       }},
      {"GetModuleFileNameW", [&] { return GetModuleFileNameW(nullptr, buffer, 64) == 0; }},
      {"FormatMessageW",
       [&] { return FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 64, nullptr) == 0; }},
  };
  for (const Case& c : cases) {
    std::memset(buffer, 0x23, sizeof buffer);
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED)) << c.name;
    EXPECT_EQ(buffer[0], 0x2323) << c.name << " gave something";
  }
  // Nothing was changed, and the ANSI functions and the conversions still work.
  EXPECT_EQ(sim::reg::ValueBytes(HKEY_CURRENT_USER, kKey, "v"), std::string("text\0", 5));
  EXPECT_EQ(sim::profile::Get("windows", "device"), "Office,winspool,LPT1:");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, buffer, 64), 3);
  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, buffer, -1, narrow, 8, nullptr, nullptr), 3);
  EXPECT_EQ(lstrlenW(buffer), 2);
  RegCloseKey(key);
  EXPECT_EQ(sim::Leaks(), "");
}

// The page-setup dialog's blocks in both forms: the wide one's device
// names are WCHARs at offsets counted in WCHARs, its device mode the wide
// layout; the ANSI one's are the code page's.
TEST(SimText, ThePageSetupDialogsWideBlocksKeepThePrintersName) {
  for (bool wide : {true, false}) {
    sim::pagesetup::Answer answer;
    answer.kind = sim::pagesetup::Answer::Ok;
    answer.device_w = u"B\u00fcro \u2192 2";
    answer.orientation = DMORIENT_LANDSCAPE;
    sim::pagesetup::QueueAnswer(answer);
    HGLOBAL devmode = nullptr, devnames = nullptr;
    if (wide) {
      PAGESETUPDLGW record{};
      record.lStructSize = sizeof record;
      ASSERT_TRUE(PageSetupDlgW(&record));
      devmode = record.hDevMode;
      devnames = record.hDevNames;
    } else {
      PAGESETUPDLGA record{};
      record.lStructSize = sizeof record;
      ASSERT_TRUE(PageSetupDlgA(&record));
      devmode = record.hDevMode;
      devnames = record.hDevNames;
    }
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devnames));
    ASSERT_NE(names, nullptr);
    if (wide) {
      EXPECT_EQ(sim::text::Of(reinterpret_cast<const WCHAR*>(names) + names->wDeviceOffset), u"B\u00fcro \u2192 2");
      EXPECT_EQ(sim::text::Of(reinterpret_cast<const WCHAR*>(names) + names->wDriverOffset), u"winspool");
      const auto* dm = static_cast<const DEVMODEW*>(GlobalLock(devmode));
      EXPECT_EQ(GlobalSize(devmode), sizeof(DEVMODEW));
      EXPECT_EQ(dm->dmSize, sizeof(DEVMODEW));
      EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
      EXPECT_EQ(sim::text::Of(dm->dmDeviceName), u"B\u00fcro \u2192 2");
    } else {
      EXPECT_STREQ(reinterpret_cast<const char*>(names) + names->wDeviceOffset, "B\xfcro ? 2");
      const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devmode));
      EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
      EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    }
    GlobalUnlock(devmode);
    GlobalUnlock(devnames);
    GlobalFree(devmode);
    GlobalFree(devnames);
    EXPECT_EQ(sim::pagesetup::Dialogs().back().wide, wide);
  }
  EXPECT_EQ(sim::Leaks(), "");
}

// What the user and the other programs are shown keeps its texts whole
// through the wide functions, and in the code page through the ANSI ones.
TEST(SimText, BoxesBroadcastsAndTheShellKeepTheWideTexts) {
  MessageBoxW(nullptr, u"Drucker \u2192 B\u00fcro", u"Korvel", MB_OK);
  MessageBoxA(nullptr, "caf\xe9", "Korvel", MB_OK);
  ASSERT_EQ(sim::user::MessageBoxes().size(), 2u);
  EXPECT_EQ(sim::user::MessageBoxes()[0].text_w, u"Drucker \u2192 B\u00fcro");
  EXPECT_EQ(sim::user::MessageBoxes()[0].text, "Drucker ? B\xfcro");
  EXPECT_TRUE(sim::user::MessageBoxes()[0].wide);
  EXPECT_EQ(sim::user::MessageBoxes()[1].text_w, u"caf\u00e9");
  const std::u16string printer = u"JP2 Pr\u2192B";
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer.c_str()),
                                SMTO_ABORTIFHUNG, 1000, &result),
            0);
  ASSERT_EQ(sim::broadcast::Log().size(), 1u);
  EXPECT_EQ(sim::broadcast::Log()[0].text_w, printer);
  EXPECT_EQ(sim::broadcast::Log()[0].text, "JP2 Pr?B");
  sim::shell::AddFile(u"C:\\Berichte\\\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac.html");
  sim::shell::Associate(".html");
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open",
                                                     u"c:\\berichte\\\u03b1\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac.HTML",
                                                     nullptr, nullptr, SW_SHOWNORMAL)),
            32);
  // Its ANSI name is another file.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "C:\\Berichte\\??af???.html", nullptr,
                                                     nullptr, SW_SHOWNORMAL)),
            SE_ERR_FNF);
  ASSERT_EQ(sim::shell::Executions().size(), 2u);
  EXPECT_TRUE(sim::shell::Executions()[0].wide);
}

}  // namespace
