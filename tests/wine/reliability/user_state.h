// The user's settings that a request of the library replaces for its length,
// read from the real platform: the browser's page-setup values, the default
// printer and the two test printers' default orientation and paper.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/harness/host_util.h"

namespace reliability {

const char kPageSetupKey[] = "Software\\Microsoft\\Internet Explorer\\PageSetup";
const char kVersionKey[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";
const char kStandInKey[] = "Software\\SuiteTests\\StandIn";
const char kJournalKey[] = "Software\\Ostrova Quenby\\Korvel\\Journal v3";
// The earlier builds' journal, a sibling of today's.
const char kEarlierJournalKey[] = "Software\\Ostrova Quenby\\Korvel\\Journal";
const char* const kPageSetupNames[] = {"header", "footer", "margin_left", "margin_right",
                                       "margin_top", "margin_bottom"};

// A value exactly as stored: its type and every byte (bytes outside printable
// ASCII as \xHH), or "(missing)" / "(no key)".
inline std::string RawValue(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  DWORD size = 0, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return "(missing)";
  }
  std::string data(size + 1, '\0');
  RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
  RegCloseKey(key);
  data.resize(size);
  std::string out = "type " + std::to_string(type) + " \"";
  for (unsigned char c : data) {
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

inline bool KeyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline void WriteValue(HKEY root, const char* path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

// Exactly these bytes: a byte that is not zero follows them in the buffer, or
// the platform would count a zero there as part of a text.
inline void WriteData(HKEY root, const char* path, const char* name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::string buffer = bytes + '\x01';
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                 static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

inline void WriteNumber(HKEY root, const char* path, const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

inline std::string DefaultPrinterEntry() {
  char buf[1024] = {0};
  GetProfileStringA("windows", "device", "", buf, sizeof buf);
  return buf;
}

// Sets a printer's default orientation and paper through the driver.
inline bool SetDefaultsOf(const std::string& name, int orientation, int paper) {
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, &access)) return false;
  bool done = false;
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (needed && GetPrinterA(h, 2, buf.data(), needed, &needed)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
    if (info->pDevMode) {
      info->pDevMode->dmOrientation = static_cast<short>(orientation);
      info->pDevMode->dmPaperSize = static_cast<short>(paper);
      info->pDevMode->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
      info->pSecurityDescriptor = nullptr;
      done = SetPrinterA(h, 2, buf.data(), 0) != FALSE;
    }
  }
  ClosePrinter(h);
  return done;
}

struct UserState {
  std::vector<std::string> page_setup;
  std::string default_entry;
  wtest::PrinterDefaults a, b;
  bool journal = false;

  static UserState Read() {
    UserState s;
    for (const char* n : kPageSetupNames)
      s.page_setup.push_back(RawValue(HKEY_CURRENT_USER, kPageSetupKey, n));
    s.journal = KeyExists(HKEY_CURRENT_USER, kJournalKey);
    s.default_entry = DefaultPrinterEntry();
    s.a = wtest::ReadPrinterDefaults(wtest::PrinterA());
    s.b = wtest::ReadPrinterDefaults(wtest::PrinterB());
    return s;
  }
  // One line per setting: "name=value".
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < page_setup.size(); ++i)
      out.push_back(std::string("pagesetup ") + kPageSetupNames[i] + "=" + page_setup[i]);
    out.push_back("default-printer=\"" + default_entry + "\"");
    char line[160];
    std::snprintf(line, sizeof line, "printer-A orientation=%d paper=%d", a.orientation, a.paper);
    out.push_back(line);
    std::snprintf(line, sizeof line, "printer-B orientation=%d paper=%d", b.orientation, b.paper);
    out.push_back(line);
    out.push_back(std::string("journal=") + (journal ? "present" : "none"));
    return out;
  }
};

// A known starting point: the user's own page setup, printer A the default,
// both printers portrait on Letter; the browser's version; the stand-in
// registered from beside the program, printing without rendering.
inline bool ArrangeUser(const char* entry = nullptr) {
  HMODULE standin = wtest::LoadBesideExe("standin_browser.dll");
  auto reg = wtest::GetExport<HRESULT(WINAPI*)()>(standin, "DllRegisterServer");
  if (!reg || FAILED(reg())) return false;
  WriteValue(HKEY_LOCAL_MACHINE, kVersionKey, "IE", "6.0000");
  // Values as other programs leave them: a text without its terminating zero,
  // an expandable text.
  WriteData(HKEY_CURRENT_USER, kPageSetupKey, "header", REG_SZ, std::string("user header &p"));
  WriteData(HKEY_CURRENT_USER, kPageSetupKey, "footer", REG_EXPAND_SZ,
            std::string("user footer &d", 15));
  for (const char* m : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
    WriteValue(HKEY_CURRENT_USER, kPageSetupKey, m, "0.500000");
  SetDefaultPrinterA(wtest::PrinterA().c_str());
  // `entry` (optional): the default-printer entry as another program wrote it.
  if (entry) WriteProfileStringA("windows", "device", entry);
  SetDefaultsOf(wtest::PrinterA(), DMORIENT_PORTRAIT, DMPAPER_LETTER);
  SetDefaultsOf(wtest::PrinterB(), DMORIENT_PORTRAIT, DMPAPER_LETTER);
  WriteNumber(HKEY_CURRENT_USER, kStandInKey, "CommandCount", 0);
  SetEnvironmentVariableA("STANDIN_INSTANT", "1");
  SetEnvironmentVariableA("STANDIN_REFUSE", nullptr);
  SetEnvironmentVariableA("STANDIN_FAIL_COMMAND", nullptr);
  return true;
}

}  // namespace reliability
