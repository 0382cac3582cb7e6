// The machine of a user who may read HKEY_LOCAL_MACHINE\Software but not
// write it, as every program that is not elevated runs on Windows since
// Vista: Wine checks a key's access list against its token, so a list that
// lets everyone read the key and nobody write it refuses the writes that such
// a user is refused. This program sets that list and puts the original back,
// lists what the library could touch there, and calls the page-setup export.
//
//   limited_user_host.exe arrange          the user's settings and the browser's
//                                          setup (the stand-in, the version value)
//   limited_user_host.exe lock FILE        keeps each view's security descriptor of
//                                          HKLM\Software in FILE, then makes the key
//                                          readable by everyone and writable by nobody
//   limited_user_host.exe unlock FILE      puts the descriptors of FILE back, whole
//   limited_user_host.exe access           what opening HKLM\Software gives: with
//                                          write access, and to query a value
//   limited_user_host.exe digest           every key and value (type and bytes) under
//                                          HKLM\Software\Microsoft\Internet Explorer,
//                                          HKLM\Software's own values and its subkeys,
//                                          in each view, one a line
//   limited_user_host.exe pagesetup [DLL]  KorvelExecWBPageSetup of the Korvel.dll
//                                          beside the program (or DLL), its dialog
//                                          confirmed; a box of the library is read
//                                          and closed
//   limited_user_host.exe hold             keeps the prefix's session alive
//
// Exit code 0 when the mode did what it says, 1 when not, 2 for a usage error.
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/reliability/user_state.h"

namespace {

// Everyone reads; nobody writes; the administrators keep the right to read
// the list and to write it, so that the original can be put back.
const char kReadOnlyList[] = "D:P(A;;KR;;;WD)(A;;RCWD;;;BA)";
const SECURITY_INFORMATION kWhole =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

struct View {
  const char* name;
  REGSAM flag;
};

// The registry views a program of this machine reads: a 64-bit system has
// the 64-bit one and the 32-bit one (Wow6432Node), each with its own
// HKLM\Software; a 32-bit system has one.
std::vector<View> Views() {
#ifdef _WIN64
  const bool wide_system = true;
#else
  BOOL wow = FALSE;
  const bool wide_system = IsWow64Process(GetCurrentProcess(), &wow) && wow;
#endif
  if (!wide_system) return {{"32", 0}};
  return {{"64", KEY_WOW64_64KEY}, {"32", KEY_WOW64_32KEY}};
}

std::string Hex(const BYTE* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

bool FromHex(const std::string& text, std::vector<BYTE>* out) {
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = value(text[i]), low = value(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<BYTE>(high * 16 + low));
  }
  return true;
}

// A key's whole descriptor (owner, group, access list), self-relative.
bool ReadDescriptor(REGSAM view, std::vector<BYTE>* sd) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, READ_CONTROL | view, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  RegGetKeySecurity(key, kWhole, nullptr, &size);
  sd->assign(size ? size : 1, 0);
  const bool read = size && RegGetKeySecurity(key, kWhole, sd->data(), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  sd->resize(size);
  return read;
}

// Sets the access list, or the owner and group, of HKLM\Software: each
// opened with the one right it needs (the read-only list grants no more).
LONG WriteDescriptor(REGSAM view, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR sd) {
  HKEY key = nullptr;
  const REGSAM right = what == DACL_SECURITY_INFORMATION ? WRITE_DAC : WRITE_OWNER;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, right | view, &key);
  if (opened != ERROR_SUCCESS) return opened;
  const LONG set = RegSetKeySecurity(key, what, sd);
  RegCloseKey(key);
  return set;
}

std::string Sddl(const std::vector<BYTE>& sd) {
  char* text = nullptr;
  if (sd.empty() || !ConvertSecurityDescriptorToStringSecurityDescriptorA(
                        const_cast<BYTE*>(sd.data()), SDDL_REVISION_1, kWhole, &text, nullptr))
    return "(none)";
  std::string out = text;
  LocalFree(text);
  return out;
}

LONG OpenResult(REGSAM access, REGSAM view) {
  HKEY key = nullptr;
  const LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, access | view, &key);
  if (r == ERROR_SUCCESS) RegCloseKey(key);
  return r;
}

int Access() {
  for (const View& v : Views())
    std::printf("view %s read-write=%ld query-value=%ld\n", v.name, OpenResult(KEY_READ | KEY_WRITE, v.flag),
                OpenResult(KEY_QUERY_VALUE, v.flag));
  return 0;
}

// The file holds one line per view: "<view> <descriptor in hex> <its SDDL>".
int Lock(const std::string& file) {
  if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::printf("%s exists: an earlier lock was not undone; unlock it first\n", file.c_str());
    return 1;
  }
  std::string kept;
  for (const View& v : Views()) {
    std::vector<BYTE> sd;
    if (!ReadDescriptor(v.flag, &sd)) {
      std::printf("view %s: the descriptor of HKLM\\Software could not be read\n", v.name);
      return 1;
    }
    kept += std::string(v.name) + " " + Hex(sd.data(), sd.size()) + " " + Sddl(sd) + "\n";
  }
  // Written whole before anything changes, so that it can always be undone.
  if (!wtest::WriteFileText(file, kept)) {
    std::printf("%s could not be written\n", file.c_str());
    return 1;
  }
  PSECURITY_DESCRIPTOR list = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kReadOnlyList, SDDL_REVISION_1, &list, nullptr)) {
    std::printf("the access list %s could not be made\n", kReadOnlyList);
    return 1;
  }
  int failed = 0;
  for (const View& v : Views()) {
    const LONG set = WriteDescriptor(v.flag, DACL_SECURITY_INFORMATION, list);
    std::printf("view %s locked=%ld\n", v.name, set);
    if (set != ERROR_SUCCESS) failed = 1;
  }
  LocalFree(list);
  return failed;
}

int Unlock(const std::string& file) {
  const std::string kept = wtest::ReadFileText(file);
  if (kept.empty()) {
    std::printf("%s holds no descriptors\n", file.c_str());
    return 1;
  }
  int failed = 0;
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    const std::string line = kept.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find(' '), second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string view = line.substr(0, first);
    std::vector<BYTE> sd;
    if (!FromHex(line.substr(first + 1, second - first - 1), &sd) || !IsValidSecurityDescriptor(sd.data())) {
      std::printf("view %s: the kept descriptor is damaged\n", view.c_str());
      failed = 1;
      continue;
    }
    const REGSAM flag = view == "64" ? KEY_WOW64_64KEY : Views().size() > 1 ? KEY_WOW64_32KEY : 0;
    // The access list first, while this process may still write it; then
    // owner and group, which a list alone would leave as the system chose.
    LONG set = WriteDescriptor(flag, DACL_SECURITY_INFORMATION, sd.data());
    if (set == ERROR_SUCCESS)
      set = WriteDescriptor(flag, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, sd.data());
    std::vector<BYTE> now;
    const bool same = ReadDescriptor(flag, &now) && Sddl(now) == Sddl(sd);
    std::printf("view %s restored=%ld %s %s\n", view.c_str(), set, same ? "same" : "DIFFERENT", Sddl(now).c_str());
    if (set != ERROR_SUCCESS || !same) failed = 1;
  }
  if (!failed) DeleteFileA(file.c_str());
  return failed;
}

// ---- digest ----

void ListValues(HKEY key, const std::string& path, std::vector<std::string>* lines) {
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD name_size = sizeof name, type = 0, data_size = 0;
    const LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, nullptr, &data_size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) {
      lines->push_back("value " + path + " #" + std::to_string(i) + " unreadable " + std::to_string(r));
      break;
    }
    std::vector<BYTE> data(data_size + 1);
    DWORD size = data_size;
    const LONG got = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    lines->push_back("value " + path + " [" + name + "] type=" + std::to_string(type) + " " +
                     (got == ERROR_SUCCESS ? Hex(data.data(), size) : "unreadable " + std::to_string(got)));
  }
}

std::vector<std::string> Subkeys(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ListTree(HKEY parent, const std::string& name, const std::string& path, REGSAM view,
              std::vector<std::string>* lines) {
  HKEY key = nullptr;
  const LONG r = RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | view, &key);
  if (r != ERROR_SUCCESS) {
    lines->push_back("key " + path + " open=" + std::to_string(r));
    return;
  }
  lines->push_back("key " + path);
  ListValues(key, path, lines);
  for (const std::string& sub : Subkeys(key)) ListTree(key, sub, path + "\\" + sub, view, lines);
  RegCloseKey(key);
}

int Digest() {
  std::vector<std::string> lines;
  for (const View& v : Views()) {
    const std::string top = "view" + std::string(v.name) + ":HKLM\\Software";
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ | v.flag, &software) != ERROR_SUCCESS) {
      lines.push_back("key " + top + " unreadable");
      continue;
    }
    ListValues(software, top, &lines);
    for (const std::string& sub : Subkeys(software)) lines.push_back("subkey " + top + "\\" + sub);
    RegCloseKey(software);
    ListTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", top + "\\Microsoft\\Internet Explorer",
             v.flag, &lines);
  }
  for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  return 0;
}

// ---- the page-setup export ----

using PageSetupFn = int(WINAPI*)(LPCSTR, LPCSTR, int, LPCSTR);

int PageSetup(const std::string& dll) {
  HMODULE korvel = LoadLibraryA(dll.c_str());
  auto page_setup = wtest::GetExport<PageSetupFn>(korvel, "KorvelExecWBPageSetup");
  if (!page_setup) {
    std::printf("KorvelExecWBPageSetup of %s could not be bound\n", dll.c_str());
    return 1;
  }
  // The helper confirms the system's dialog, or reads and closes a box of
  // the library (captioned with its file name) that shows instead.
  std::string seen = "nothing";
  wtest::Aside answer([&] {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
      if (HWND dialog = wtest::WaitForPageSetupDialog(100)) {
        Sleep(300);  // let the dialog fill its fields
        seen = "dialog";
        wtest::ClickButton(dialog, IDOK);
        return;
      }
      if (HWND box = wtest::FindTopWindow("Korvel")) {
        seen = "box '" + wtest::MessageBoxText(box) + "'";
        wtest::ClickButton(box, IDOK);
        return;
      }
    }
  });
  const int result = page_setup("", "", 0, "");
  const DWORD error = GetLastError();
  answer.Join(10000);
  std::printf("pagesetup result=%d shown=%s last_error=%lu\n", result, seen.c_str(), error);
  FreeLibrary(korvel);
  return result == 1 && seen == "dialog" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string arg = argc > 2 ? argv[2] : "";
  int rc = 2;
  if (mode == "arrange") {
    rc = reliability::ArrangeUser() ? 0 : 1;
    if (rc) std::printf("the stand-in could not be registered\n");
  } else if (mode == "lock" && !arg.empty()) {
    rc = Lock(arg);
  } else if (mode == "unlock" && !arg.empty()) {
    rc = Unlock(arg);
  } else if (mode == "access") {
    rc = Access();
  } else if (mode == "digest") {
    rc = Digest();
  } else if (mode == "pagesetup") {
    rc = PageSetup(arg.empty() ? wtest::ExeFolder() + "Korvel.dll" : arg);
  } else if (mode == "hold") {
    rc = wtest::HoldSession();
  } else {
    std::printf("usage: limited_user_host arrange|lock FILE|unlock FILE|access|digest|pagesetup [DLL]|hold\n");
  }
  std::fflush(stdout);
  return rc;
}
