/*
 * Looks up printers, switches the default one and changes a printer's paper and orientation. The
 * default lives in the profile as a "name,driver,port" entry, built here from the spooler's
 * record; paper and orientation live in the device mode of that same record. Both changes open the
 * printer by name, fetch the record, call the caller's hook just before the write with what is
 * about to be stored, and broadcast the change once it has been made.
 */
#include "print_library/printers.h"

#include <cstddef>
#include <cstring>

namespace {

// Announces a change to every top-level window, one second at most each.
void Broadcast(UINT msg, LPARAM lparam) {
  SendMessageTimeoutA(HWND_BROADCAST, msg, 0, lparam, SMTO_NORMAL, 1000, nullptr);
}

bool HasText(const char* s) { return s && *s; }

}  // namespace

UniquePrinter OpenPrinterByName(const std::string& name) {
  if (name.empty()) return UniquePrinter();
  HANDLE raw = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &raw, nullptr) || !raw) return UniquePrinter();
  return UniquePrinter(raw);
}

// The record's strings and device mode are reached through pointers into this same block, so they
// are good only while the returned owner lives.
UniqueGlobal FetchPrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  // The sizing call normally fails with ERROR_INSUFFICIENT_BUFFER; clearing the last error keeps
  // an older code from being taken for its result.
  SetLastError(0);
  const BOOL sized = GetPrinterA(printer, 2, nullptr, 0, &needed);
  if ((!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || needed == 0) return UniqueGlobal();
  UniqueGlobal block = AllocZeroedBlock(needed);
  if (!block) return UniqueGlobal();
  if (!GetPrinterA(printer, 2, BlockAs<BYTE>(block), needed, &needed)) return UniqueGlobal();
  return block;
}

std::string PrinterNameFromDeviceEntry(const std::string& entry) {
  // Only a comma that follows another character ends the name. "Laser,winspool,LPT1:" gives
  // "Laser", while ",,," comes back whole, which callers rely on to recognise a missing entry.
  for (size_t i = 1; i < entry.size(); ++i)
    if (entry[i] == ',' && entry[i - 1] != ',') return entry.substr(0, i);
  return entry;
}

int ReadDefaultPrinter(std::string* name) {
  char entry[250] = {0};
  // A missing entry reads as the default ",,," and so still returns 1; an entry that is present
  // but empty returns 0. At most 249 characters are read.
  DWORD n = GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
  if (n == 0) return 0;
  entry[sizeof entry - 1] = 0;
  if (name) *name = PrinterNameFromDeviceEntry(entry);
  return 1;
}

bool ReadDeviceEntry(std::string* entry) {
  // A default no entry can hold tells a missing entry from a failed read.
  static const char kMissing[] = "\x01";
  // The buffer grows from 256 through 1024, 4096 and 16384 to 65536 bytes; an entry that does not
  // fit the last one counts as a failed read.
  for (DWORD size = 256; size <= 65536; size *= 4) {
    std::string buffer(size, '\0');
    DWORD n = GetProfileStringA("windows", "device", kMissing, &buffer[0], size);
    if (n == 0) return false;
    // A result of size - 1 means the text may have been cut, so only a shorter one is accepted.
    if (n < size - 1) {
      buffer.resize(n);
      *entry = buffer == kMissing ? std::string() : buffer;
      return true;
    }
  }
  return false;
}

int WriteDeviceEntry(const std::string& entry) {
  // A null text deletes the entry, so an entry that ReadDeviceEntry reported as missing goes back
  // to being missing.
  if (!WriteProfileStringA("windows", "device", entry.empty() ? nullptr : entry.c_str())) return 0;
  Broadcast(WM_WININICHANGE, 0);
  return 1;
}

// Nothing is written when the printer cannot be opened or its record lacks a driver or port. The
// hook may replace the text it is given, which is how the restore puts a former entry back word
// for word.
int SwitchDefaultPrinter(const std::string& name, const DeviceEntryHook& before_write) {
  UniquePrinter printer = OpenPrinterByName(name);
  if (!printer) return 0;
  UniqueGlobal info_block = FetchPrinterInfo2(printer.get());
  if (!info_block) return 0;
  const auto* info = BlockAs<PRINTER_INFO_2A>(info_block);
  if (!HasText(info->pDriverName) || !HasText(info->pPortName)) return 0;
  // The entry is built from the name as given, not as the spooler spells it.
  const size_t driver_len = std::strlen(info->pDriverName);
  const size_t port_len = std::strlen(info->pPortName);
  // The 3 extra bytes hold two commas and the closing zero: "Laser", "Drv" and "LPT1:" need 5 + 3
  // + 5 + 3 = 16.
  UniqueGlobal entry_block = AllocZeroedBlock(name.size() + driver_len + port_len + 3);
  if (!entry_block) return 0;
  char* entry = BlockAs<char>(entry_block);
  char* at = entry;
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = ',';
  std::memcpy(at, info->pDriverName, driver_len);
  at += driver_len;
  *at++ = ',';
  std::memcpy(at, info->pPortName, port_len);
  at += port_len;
  *at = 0;
  std::string text = entry;
  if (before_write) before_write(&text);
  return WriteDeviceEntry(text);
}

bool PrinterInstalled(const std::string& name) {
  if (name.empty()) return false;
  char entry[8] = {0};
  // Only the presence of text matters, so an entry cut to fit the small buffer still counts.
  return GetProfileStringA("devices", name.c_str(), "", entry, sizeof entry) > 0;
}

UniqueGlobal GetPrinterDeviceMode(const std::string& name, HANDLE printer, DWORD* size) {
  if (size) *size = 0;
  LPSTR device = const_cast<LPSTR>(name.c_str());
  // With no buffers and mode 0 the call returns the bytes needed for the whole device mode,
  // including the driver's private part.
  LONG bytes = DocumentPropertiesA(nullptr, printer, device, nullptr, nullptr, 0);
  if (bytes <= 0) return UniqueGlobal();
  UniqueGlobal block = AllocZeroedBlock(static_cast<SIZE_T>(bytes));
  if (!block) return UniqueGlobal();
  if (DocumentPropertiesA(nullptr, printer, device, BlockAs<DEVMODEA>(block), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    return UniqueGlobal();
  if (size) *size = static_cast<DWORD>(bytes);
  return block;
}

bool DevModeHasMember(const DEVMODEA* dm, size_t size, size_t offset) {
  if (!dm || size < offsetof(DEVMODEA, dmSize) + sizeof(dm->dmSize)) return false;
  // The smaller of the record's own dmSize and the block's length is the limit. A short at offset
  // 46 needs 48 bytes, so a limit of 46 fails.
  const size_t public_size = dm->dmSize < size ? dm->dmSize : size;
  return public_size >= offset + sizeof(short);
}

int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<OrientationAndPaper>* before,
                                  const DefaultsHook& before_set) {
  UniquePrinter printer = OpenPrinterByName(name);
  if (!printer) return 0;
  UniqueGlobal info_block = FetchPrinterInfo2(printer.get());
  if (!info_block) return 0;
  auto* info = BlockAs<PRINTER_INFO_2A>(info_block);
  UniqueGlobal own_devmode;  // freed with the record at the end
  size_t devmode_size = 0;
  if (!info->pDevMode) {
    DWORD size = 0;
    own_devmode = GetPrinterDeviceMode(name, printer.get(), &size);
    if (!own_devmode) return 0;
    info->pDevMode = BlockAs<DEVMODEA>(own_devmode);
    devmode_size = size;
  } else {
    // Unlike the block fetched above, this device mode has no separate length to check dmSize
    // against.
    devmode_size = info->pDevMode->dmSize;  // the spooler's record: as long as it says
  }
  DEVMODEA* dm = info->pDevMode;
  // A device mode that does not hold both members has nothing to read or set.
  if (!DevModeHasMember(dm, devmode_size, offsetof(DEVMODEA, dmOrientation)) ||
      !DevModeHasMember(dm, devmode_size, offsetof(DEVMODEA, dmPaperSize)))
    return 0;
  const OrientationAndPaper former{dm->dmOrientation, dm->dmPaperSize};
  // Handed out before the remaining checks, so the caller can hold former values even when the
  // call returns 0 and the printer is unchanged.
  if (before) *before = former;
  if (!(dm->dmFields & DM_ORIENTATION) || !(dm->dmFields & DM_PAPERSIZE)) return 0;
  // Only these two members are taken from the input in the merge.
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  // Only the low 16 bits are kept: 65538 becomes 2.
  dm->dmOrientation = static_cast<short>(static_cast<uint16_t>(orientation & 0xFFFF));
  dm->dmPaperSize = static_cast<short>(static_cast<uint16_t>(paper_code & 0xFFFF));
  info->pSecurityDescriptor = nullptr;  // leave the printer's security as it is
  // The same device mode is input and output, so afterwards it holds the driver's full merged
  // settings, which may differ from the values asked for.
  if (DocumentPropertiesA(nullptr, printer.get(), const_cast<LPSTR>(name.c_str()), dm, dm,
                          DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
    return 0;
  // The hook gets the merged values rather than the requested ones, and returning false stops the
  // call before the printer is changed.
  if (before_set && !before_set(former, OrientationAndPaper{dm->dmOrientation, dm->dmPaperSize}))
    return 0;
  if (!SetPrinterA(printer.get(), 2, reinterpret_cast<LPBYTE>(info), 0)) return 0;
  Broadcast(WM_DEVMODECHANGE, reinterpret_cast<LPARAM>(name.c_str()));
  return 1;
}
