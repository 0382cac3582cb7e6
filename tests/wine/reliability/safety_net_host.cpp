// The library's journal where it meets what other programs and the platform
// do: a printer's stored device mode shorter or longer than its driver's, a
// printer still listed but not to be opened, a printer's defaults rewritten
// by another program, a journal key that cannot be made as usual, and
// something else kept under the journal key. Each mode is one step that
// tests/wine/reliability/safety_net.sh runs as a process of its own, so that
// a host can be killed mid-request and the next process's first call seen.
//
//   korvel_safety_host.exe hold                 keeps the Windows session alive
//   korvel_safety_host.exe arrange              the user's settings (all nine
//                                               page-setup values, A the default,
//                                               both printers portrait Letter)
//   korvel_safety_host.exe state                the settings as they are now
//   korvel_safety_host.exe query                one query of the library (a new
//                                               process's first export call), then
//                                               the state
//   korvel_safety_host.exe request A|B          a request that never completes
//                                               (landscape A4, its own header)
//   korvel_safety_host.exe print A|B ORIENT PAPER HEADER
//                                               one request with a real page
//   korvel_safety_host.exe devmode B short|overlong|fields-cleared [ORIENT PAPER]
//                                               printer B's stored default device
//                                               mode made so (see StoreDevMode)
//   korvel_safety_host.exe defaults A|B ORIENT PAPER
//                                               a printer's default orientation and
//                                               paper set through its driver
//   korvel_safety_host.exe hide B | unhide B    the spooler's record of printer B
//                                               put aside and back, its [devices]
//                                               entry left as it is
//   korvel_safety_host.exe volatile-parent | plain-parent
//                                               the journal's parent key made a
//                                               volatile key, and made plain again
//   korvel_safety_host.exe journal-subkey add|remove
//                                               a key of the user's under the journal
//   korvel_safety_host.exe set-header TEXT      the user sets the header
//   korvel_safety_host.exe page-extra save|restore
//                                               the three page-setup values only
//                                               browser 5.5 reads, kept and put back
//
// Every mode prints its facts as "word key=value" lines and exits 0 when its
// step was done, 1 when not.
#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/wine/reliability/user_state.h"

namespace {

using PrintFn = int(WINAPI*)(LPCSTR, int, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int, int, LPCSTR);
using NameFn = int(WINAPI*)(LPSTR);

const char* const kAllPageSetupNames[] = {"header",        "footer",      "margin_left",
                                          "margin_right",  "margin_top",  "margin_bottom",
                                          "orientation",   "paper_size",  "printer"};
const char kMakerKey[] = "Software\\Ostrova Quenby";
const char kMakerStash[] = "Software\\SuiteTests\\MakerKeyAside";
const char kPrintersKey[] = "System\\CurrentControlSet\\Control\\Print\\Printers";
const char kPrinterStash[] = "Software\\SuiteTests\\PrinterAside";
const char kPrinterSaved[] = "Software\\SuiteTests\\PrinterAsMade";
const char kUserSubkey[] = "Software\\Ostrova Quenby\\Korvel\\Journal v3\\Kept By The User";

std::string PrinterOf(const char* letter) {
  return std::string(letter ? letter : "") == "A" ? wtest::PrinterA() : wtest::PrinterB();
}

std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("(null)"); }

// A printer's level-2 information; empty when it cannot be read.
std::vector<BYTE> ReadInfo2(const std::string& name) {
  std::vector<BYTE> buf;
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr)) return buf;
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  if (needed) {
    buf.resize(needed);
    if (!GetPrinterA(h, 2, buf.data(), needed, &needed)) buf.clear();
  }
  ClosePrinter(h);
  return buf;
}

std::string PrinterKeyPath(const char* letter) { return std::string(kPrintersKey) + "\\" + PrinterOf(letter); }

// A text or number value of the spooler's record of a printer, as stored.
std::string RecordValue(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "(missing)";
  std::vector<BYTE> data(size + 1, 0);
  RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
  if (type == REG_DWORD && size == sizeof(DWORD)) return std::to_string(*reinterpret_cast<DWORD*>(data.data()));
  return "\"" + std::string(reinterpret_cast<const char*>(data.data())) + "\"";
}

// A printer as the spooler keeps it: every member of its record that no print
// request may change, and its stored default device mode (read from the
// record itself, since the platform's own level-2 read of a device mode that
// runs past its end writes over the texts that follow it). The level-2
// information as a program reads it follows when that read is safe.
void PrintPrinter(const char* letter) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PrinterKeyPath(letter).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    std::printf("printer-%s record=(none)\n", letter);
    std::printf("printer-%s defaults=(none)\n", letter);
    return;
  }
  std::string record;
  for (const char* n : {"Name", "Share Name", "Port", "Printer Driver", "Description", "Location", "Separator File",
                        "Print Processor", "Datatype", "Parameters", "Attributes", "Priority", "Default Priority",
                        "StartTime", "UntilTime"})
    record += std::string(" ") + n + "=" + RecordValue(key, n);
  std::printf("printer-%s record%s\n", letter, record.c_str());
  DWORD type = 0, size = 0;
  std::vector<BYTE> data;
  if (RegQueryValueExA(key, "Default DevMode", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    data.resize(size);
    RegQueryValueExA(key, "Default DevMode", nullptr, &type, data.data(), &size);
  }
  RegCloseKey(key);
  const auto* dm = reinterpret_cast<const DEVMODEA*>(data.data());
  if (data.size() < offsetof(DEVMODEA, dmPaperSize) + sizeof(short)) {
    std::printf("printer-%s defaults=(no device mode)\n", letter);
    return;
  }
  std::printf("printer-%s defaults orientation=%d paper=%d fields-orientation=%s fields-paper=%s\n", letter,
              dm->dmOrientation, dm->dmPaperSize, (dm->dmFields & DM_ORIENTATION) ? "yes" : "no",
              (dm->dmFields & DM_PAPERSIZE) ? "yes" : "no");
  const bool whole = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra <= data.size();
  std::printf("printer-%s devmode size=%u extra=%u stored=%u fields=0x%lX\n", letter, dm->dmSize, dm->dmDriverExtra,
              static_cast<unsigned>(data.size()), dm->dmFields);
  if (!whole) return;
  std::vector<BYTE> buf = ReadInfo2(PrinterOf(letter));
  if (buf.empty()) {
    std::printf("printer-%s info=(cannot be read)\n", letter);
    return;
  }
  const auto* i = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
  std::printf("printer-%s info name=%s share=%s port=%s driver=%s comment=%s location=%s sepfile=%s "
              "processor=%s datatype=%s parameters=%s attributes=0x%lX priority=%lu default_priority=%lu "
              "start=%lu until=%lu\n",
              letter, Text(i->pPrinterName).c_str(), Text(i->pShareName).c_str(), Text(i->pPortName).c_str(),
              Text(i->pDriverName).c_str(), Text(i->pComment).c_str(), Text(i->pLocation).c_str(),
              Text(i->pSepFile).c_str(), Text(i->pPrintProcessor).c_str(), Text(i->pDatatype).c_str(),
              Text(i->pParameters).c_str(), i->Attributes, i->Priority, i->DefaultPriority, i->StartTime,
              i->UntilTime);
}

// Each printer's record as the environment made it, kept the first time and
// put back at each arrangement: a case that damaged a printer does not carry
// the damage into the next.
bool ReinstatePrinter(const char* letter) {
  const std::string saved = std::string(kPrinterSaved) + "\\" + PrinterOf(letter);
  HKEY key = nullptr;
  if (!reliability::KeyExists(HKEY_LOCAL_MACHINE, saved.c_str())) {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, saved.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const DWORD copied = SHCopyKeyA(HKEY_LOCAL_MACHINE, PrinterKeyPath(letter).c_str(), key, 0);
    RegCloseKey(key);
    return copied == ERROR_SUCCESS;
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, PrinterKeyPath(letter).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD copied = SHCopyKeyA(HKEY_LOCAL_MACHINE, saved.c_str(), key, 0);
  RegCloseKey(key);
  return copied == ERROR_SUCCESS;
}

// What is under the journal key: its values (records) and its subkeys.
void PrintJournal() {
  HKEY key = nullptr;
  const LONG open = RegOpenKeyExA(HKEY_CURRENT_USER, reliability::kJournalKey, 0, KEY_READ, &key);
  if (open != ERROR_SUCCESS) {
    std::printf("journal records=%s\n", open == ERROR_FILE_NOT_FOUND ? "(no key)" : "(unreadable)");
    return;
  }
  std::string values, keys;
  int value_count = 0;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD len = sizeof name;
    if (RegEnumValueA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values += std::string(value_count++ ? "," : "") + name;
  }
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD len = sizeof name;
    if (RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    keys += std::string(keys.empty() ? "" : ",") + name;
  }
  RegCloseKey(key);
  std::printf("journal records=%d\n", value_count);
  std::printf("journal-detail names=[%s] subkeys=[%s]\n", values.c_str(), keys.c_str());
}

void PrintState() {
  for (const char* n : kAllPageSetupNames)
    std::printf("pagesetup %s=%s\n", n, reliability::RawValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, n).c_str());
  std::printf("default-printer=\"%s\"\n", reliability::DefaultPrinterEntry().c_str());
  PrintPrinter("A");
  PrintPrinter("B");
  char entry[512] = {0};
  GetProfileStringA("devices", wtest::PrinterB().c_str(), "", entry, sizeof entry);
  std::printf("listed-B devices=\"%s\"\n", entry);
  PrintJournal();
  std::fflush(stdout);
}

// Printer B's stored default device mode, rewritten through the spooler with
// the rest of its level-2 information as read:
//   short           its public part alone: dmDriverExtra 0, as a driver
//                   upgrade or another program leaves it;
//   overlong        dmDriverExtra 30000 in a block of a few hundred bytes (the
//                   stored value itself, which the spooler hands out as read);
//   fields-cleared  another program's defaults: orientation and paper as given
//                   but neither flag in dmFields.
// ORIENT and PAPER (optional, for short and fields-cleared) are stored too.
int StoreDevMode(const char* letter, const std::string& how, int orientation, int paper) {
  const std::string name = PrinterOf(letter);
  std::vector<BYTE> buf = ReadInfo2(name);
  if (buf.empty()) {
    std::printf("devmode-failed reason=read\n");
    return 1;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
  if (!info->pDevMode) {
    std::printf("devmode-failed reason=no-device-mode\n");
    return 1;
  }
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  std::memcpy(&dm, info->pDevMode, info->pDevMode->dmSize < sizeof dm ? info->pDevMode->dmSize : sizeof dm);
  dm.dmSize = sizeof dm;
  dm.dmDriverExtra = 0;
  if (orientation) dm.dmOrientation = static_cast<short>(orientation);
  if (paper) dm.dmPaperSize = static_cast<short>(paper);
  if (how == "short") {
    dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
  } else if (how == "fields-cleared") {
    dm.dmFields &= ~static_cast<DWORD>(DM_ORIENTATION | DM_PAPERSIZE);
  } else {
    std::printf("devmode-failed reason=unknown-kind\n");
    return 1;
  }
  info->pDevMode = &dm;
  info->pSecurityDescriptor = nullptr;
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, &access)) {
    std::printf("devmode-failed reason=open error=%lu\n", GetLastError());
    return 1;
  }
  const BOOL set = SetPrinterA(h, 2, buf.data(), 0);
  const DWORD error = GetLastError();
  ClosePrinter(h);
  if (!set) {
    std::printf("devmode-failed reason=set error=%lu\n", error);
    return 1;
  }
  return 0;
}

// The stored value of the printer's default device mode, as the spooler keeps
// it (Wine keeps the narrow form), given a dmDriverExtra of 30000 while its block holds 200 bytes
// after the public part.
int StoreOverlong(const char* letter) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PrinterKeyPath(letter).c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) {
    std::printf("devmode-failed reason=no-printer-key\n");
    return 1;
  }
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, "Default DevMode", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      size < sizeof(DEVMODEA)) {
    RegCloseKey(key);
    std::printf("devmode-failed reason=no-stored-value size=%lu\n", size);
    return 1;
  }
  std::vector<BYTE> data(size);
  RegQueryValueExA(key, "Default DevMode", nullptr, &type, data.data(), &size);
  auto* dm = reinterpret_cast<DEVMODEA*>(data.data());
  const size_t public_size = dm->dmSize;
  data.resize(public_size + 200, 0x5A);
  dm = reinterpret_cast<DEVMODEA*>(data.data());
  dm->dmDriverExtra = 30000;
  const LONG set = RegSetValueExA(key, "Default DevMode", 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) {
    std::printf("devmode-failed reason=write error=%ld\n", set);
    return 1;
  }
  return 0;
}

// The spooler's record of a printer moved aside (and back): the printer is
// then still listed in the profile's [devices] but cannot be opened, as an
// offline network printer.
int MovePrinterKey(const char* letter, bool hide) {
  const std::string name = PrinterOf(letter);
  const std::string live = std::string(kPrintersKey) + "\\" + name;
  const std::string aside = std::string(kPrinterStash) + "\\" + name;
  const std::string& from = hide ? live : aside;
  const std::string& to = hide ? aside : live;
  HKEY target = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) !=
      ERROR_SUCCESS) {
    std::printf("move-failed reason=create\n");
    return 1;
  }
  const DWORD copied = SHCopyKeyA(HKEY_LOCAL_MACHINE, from.c_str(), target, 0);
  RegCloseKey(target);
  if (copied != ERROR_SUCCESS) {
    std::printf("move-failed reason=copy error=%lu\n", copied);
    return 1;
  }
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, from.c_str());
  HANDLE h = nullptr;
  const bool opens = OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr) != FALSE;
  if (opens) ClosePrinter(h);
  std::printf("printer-%s opens=%s\n", letter, opens ? "yes" : "no");
  std::fflush(stdout);
  return opens == !hide ? 0 : 1;
}

// The journal's parent key made volatile, its former contents kept aside; and
// put back as it was.
int MakeParentVolatile() {
  SHDeleteKeyA(HKEY_CURRENT_USER, kMakerStash);
  HKEY stash = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kMakerStash, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &stash, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  if (reliability::KeyExists(HKEY_CURRENT_USER, kMakerKey)) SHCopyKeyA(HKEY_CURRENT_USER, kMakerKey, stash, 0);
  RegCloseKey(stash);
  SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey);
  HKEY parent = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &parent, nullptr) != ERROR_SUCCESS) {
    std::printf("volatile-failed reason=create\n");
    return 1;
  }
  // What the platform then answers a plain child key.
  HKEY child = nullptr;
  const LONG plain = RegCreateKeyExA(parent, "Korvel", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                     &child, nullptr);
  if (plain == ERROR_SUCCESS) RegCloseKey(child);
  RegCloseKey(parent);
  std::printf("volatile-parent plain-child=%ld\n", plain);
  return plain == ERROR_CHILD_MUST_BE_VOLATILE ? 0 : 1;
}

int MakeParentPlain() {
  SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey);
  HKEY parent = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  SHCopyKeyA(HKEY_CURRENT_USER, kMakerStash, parent, 0);
  RegCloseKey(parent);
  SHDeleteKeyA(HKEY_CURRENT_USER, kMakerStash);
  return 0;
}

// The three page-setup values that only browser 5.5 reads, as the run found
// them: kept before the first arrangement and put back (or removed again)
// after the last, so that the tests after this one find them as they were.
const char kExtraKept[] = "Software\\SuiteTests\\PageSetupAsFound";
const char* const kExtraNames[] = {"orientation", "paper_size", "printer"};

int PageSetupExtra(const std::string& how) {
  HKEY page = nullptr, kept = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, reliability::kPageSetupKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &page,
                      nullptr) != ERROR_SUCCESS)
    return 1;
  if (how == "save") SHDeleteKeyA(HKEY_CURRENT_USER, kExtraKept);
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kExtraKept, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &kept, nullptr) !=
      ERROR_SUCCESS) {
    RegCloseKey(page);
    return 1;
  }
  HKEY from = how == "save" ? page : kept;
  HKEY to = how == "save" ? kept : page;
  for (const char* n : kExtraNames) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(from, n, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      RegDeleteValueA(to, n);
      continue;
    }
    std::vector<BYTE> data(size + 1);
    RegQueryValueExA(from, n, nullptr, &type, data.data(), &size);
    RegSetValueExA(to, n, 0, type, data.data(), size);
  }
  RegCloseKey(kept);
  RegCloseKey(page);
  if (how == "restore") SHDeleteKeyA(HKEY_CURRENT_USER, kExtraKept);
  return 0;
}

// The user's own settings, all nine page-setup values among them.
int Arrange() {
  // A journal that an earlier case left is not this case's.
  SHDeleteKeyA(HKEY_CURRENT_USER, reliability::kJournalKey);
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, kPrinterStash);
  if (!ReinstatePrinter("A") || !ReinstatePrinter("B")) {
    std::printf("the printers' records could not be kept or put back\n");
    return 1;
  }
  if (!reliability::ArrangeUser()) {
    std::printf("the stand-in could not be registered\n");
    return 1;
  }
  reliability::WriteValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, "orientation", "1");
  reliability::WriteValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, "paper_size", "1");
  reliability::WriteValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, "printer", wtest::PrinterA());
  PrintState();
  return 0;
}

PrintFn LoadPrint() {
  HMODULE korvel = wtest::LoadBesideExe("Korvel.dll");
  PrintFn print = wtest::GetExport<PrintFn>(korvel, "KorvelExecWBPrint");
  if (!print) std::printf("Korvel.dll's KorvelExecWBPrint could not be loaded\n");
  return print;
}

// A request whose document completes only ten minutes after its navigation:
// it holds its settings until the host is killed.
int HeldRequest(const char* letter) {
  SetEnvironmentVariableA("STANDIN_INSTANT", "1");
  SetEnvironmentVariableA("STANDIN_DELAY_MS", "600000");
  PrintFn print = LoadPrint();
  if (!print) return 1;
  std::printf("request-started\n");
  std::fflush(stdout);
  const int result = print("about:blank", 0, "100|100|100|100", "request header", "request footer", "A4", 2, 1,
                           PrinterOf(letter).c_str());
  std::printf("request-ended result=%d\n", result);
  return 1;
}

// One request with a real page, spooled into the printer's PDF folder.
int RealPrint(const char* letter, int orientation, const char* paper, const char* header) {
  SetEnvironmentVariableA("STANDIN_INSTANT", "0");
  SetEnvironmentVariableA("STANDIN_DELAY_MS", nullptr);
  PrintFn print = LoadPrint();
  if (!print) return 1;
  const std::string page = wtest::ExeFolder() + "safety_net_page.html";
  wtest::WriteFileText(page, "<html><head><title>Safety Net Page</title></head><body><p>A page.</p></body></html>");
  const DWORD start = GetTickCount();
  const int result =
      print(page.c_str(), 0, "75|75|75|75", header, "safety footer", paper, orientation, 1, PrinterOf(letter).c_str());
  std::printf("print-returned result=%d ms=%lu\n", result, GetTickCount() - start);
  std::fflush(stdout);
  return result == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "";
  if (mode == "hold") {
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(900000);
    return 0;
  }
  if (mode == "arrange") return Arrange();
  if (mode == "state") {
    PrintState();
    return 0;
  }
  if (mode == "query") {
    auto name = wtest::GetExport<NameFn>(wtest::LoadBesideExe("Korvel.dll"), "KorvelGetPrinterName");
    char buffer[1024] = {0};
    const int result = name ? name(buffer) : -1;
    std::printf("query result=%d\n", result);
    PrintState();
    return result == 1 ? 0 : 1;
  }
  if (mode == "request") return HeldRequest(arg);
  if (mode == "print" && argc >= 6) return RealPrint(arg, std::atoi(argv[3]), argv[4], argv[5]);
  if (mode == "devmode" && argc >= 4) {
    const std::string how = argv[3];
    const int rc = how == "overlong" ? StoreOverlong(arg)
                                     : StoreDevMode(arg, how, argc > 4 ? std::atoi(argv[4]) : 0,
                                                    argc > 5 ? std::atoi(argv[5]) : 0);
    PrintPrinter(arg);
    std::fflush(stdout);
    return rc;
  }
  if (mode == "defaults" && argc >= 5) {
    const bool set = reliability::SetDefaultsOf(PrinterOf(arg), std::atoi(argv[3]), std::atoi(argv[4]));
    PrintPrinter(arg);
    std::fflush(stdout);
    return set ? 0 : 1;
  }
  if (mode == "hide") return MovePrinterKey(arg, true);
  if (mode == "unhide") return MovePrinterKey(arg, false);
  if (mode == "volatile-parent") return MakeParentVolatile();
  if (mode == "plain-parent") return MakeParentPlain();
  if (mode == "journal-subkey") {
    if (std::string(arg) == "remove") return RegDeleteKeyA(HKEY_CURRENT_USER, kUserSubkey) == ERROR_SUCCESS ? 0 : 1;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kUserSubkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return 1;
    RegCloseKey(key);
    return 0;
  }
  if (mode == "page-extra" && (std::string(arg) == "save" || std::string(arg) == "restore"))
    return PageSetupExtra(arg);
  if (mode == "set-header") {
    reliability::WriteValue(HKEY_CURRENT_USER, reliability::kPageSetupKey, "header", arg);
    PrintState();
    return 0;
  }
  std::printf("usage: see the head of safety_net_host.cpp\n");
  return 2;
}
