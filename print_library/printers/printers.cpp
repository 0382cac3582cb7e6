#include "print_library/printers/printers.h"

#include <cstddef>
#include <cstring>

#include "platform/ascii.h"

namespace {

// Announces a change to every top-level window. A window that answers is
// given a second, as long as the browser's own notices wait; one the system
// already counts as hung (no message taken for five seconds) is skipped, so
// that a frozen program does not hold a request up.
constexpr UINT kAnnounceTimeoutMs = 1000;

void Broadcast(UINT msg, LPARAM lparam) {
  SendMessageTimeoutA(HWND_BROADCAST, msg, 0, lparam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                      kAnnounceTimeoutMs, nullptr);
}

bool HasText(const char* s) { return s && *s; }

}  // namespace

UniquePrinter OpenPrinterByName(const std::string& name) {
  if (name.empty()) return UniquePrinter();
  HANDLE raw = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name.c_str()), &raw, nullptr) || !raw) return UniquePrinter();
  return UniquePrinter(raw);
}

UniqueGlobal FetchPrinterInfo2(HANDLE printer, DWORD* size) {
  if (size) *size = 0;
  DWORD needed = 0;
  SetLastError(0);
  const BOOL sized = GetPrinterA(printer, 2, nullptr, 0, &needed);
  if ((!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || needed == 0) return UniqueGlobal();
  UniqueGlobal block = AllocZeroedBlock(needed);
  if (!block) return UniqueGlobal();
  DWORD filled = needed;
  if (!GetPrinterA(printer, 2, BlockAs<BYTE>(block), needed, &filled)) return UniqueGlobal();
  if (size) *size = needed;
  return block;
}

std::string PrinterNameFromDeviceEntry(const std::string& entry) {
  for (size_t i = 1; i < entry.size(); ++i)
    if (entry[i] == ',' && entry[i - 1] != ',') return entry.substr(0, i);
  return entry;
}

DWORD ReadProfileText(const char* section, const char* key, const char* fallback, DWORD buffer_size,
                      std::string* text) {
  std::string buffer(buffer_size, '\0');
  const DWORD n = GetProfileStringA(section, key, fallback, &buffer[0], buffer_size);
  // Never past the buffer, whatever the count; the text ends at its zero.
  buffer.resize(n < buffer_size ? n : buffer_size - 1);
  *text = buffer.substr(0, buffer.find('\0'));
  return n;
}

int ReadDefaultPrinter(std::string* name) {
  std::string entry;
  if (ReadProfileText("windows", "device", ",,,", 250, &entry) == 0) return 0;
  if (name) *name = PrinterNameFromDeviceEntry(entry);
  return 1;
}

bool ReadDeviceEntry(std::string* entry) {
  // A default no entry can hold tells a missing entry from a failed read.
  static const char kMissing[] = "\x01";
  for (DWORD size = 256; size <= 65536; size *= 4) {
    std::string text;
    const DWORD n = ReadProfileText("windows", "device", kMissing, size, &text);
    if (n == 0) return false;
    // A count that fills the buffer may have been cut: read again, larger.
    if (n < size - 1) {
      *entry = text == kMissing ? std::string() : text;
      return true;
    }
  }
  return false;
}

int WriteDeviceEntry(const std::string& entry) {
  if (!WriteProfileStringA("windows", "device", entry.empty() ? nullptr : entry.c_str())) return 0;
  Broadcast(WM_WININICHANGE, 0);
  return 1;
}

bool SamePrinterName(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

bool DeviceEntryFor(const std::string& name, std::string* text) {
  UniquePrinter printer = OpenPrinterByName(name);
  if (!printer) return false;
  UniqueGlobal info_block = FetchPrinterInfo2(printer.get());
  if (!info_block) return false;
  const auto* info = BlockAs<PRINTER_INFO_2A>(info_block);
  if (!HasText(info->pDriverName) || !HasText(info->pPortName)) return false;
  // The entry is built from the name as given, not as the spooler spells it.
  const size_t driver_len = std::strlen(info->pDriverName);
  const size_t port_len = std::strlen(info->pPortName);
  UniqueGlobal entry_block = AllocZeroedBlock(name.size() + driver_len + port_len + 3);
  if (!entry_block) return false;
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
  *text = entry;
  return true;
}

int SwitchDefaultPrinter(const std::string& name) {
  std::string entry;
  if (!DeviceEntryFor(name, &entry)) return 0;
  return WriteDeviceEntry(entry);
}

bool PrinterInstalled(const std::string& name) {
  if (name.empty()) return false;
  std::string entry;
  return ReadProfileText("devices", name.c_str(), "", 8, &entry) > 0;
}

UniqueGlobal GetPrinterDeviceMode(const std::string& name, HANDLE printer, DWORD* size) {
  if (size) *size = 0;
  LPSTR device = const_cast<LPSTR>(name.c_str());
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
  const size_t public_size = dm->dmSize < size ? dm->dmSize : size;
  return public_size >= offset + sizeof(short);
}

namespace {

// The bytes of the spooler's block from `at` to its end.
size_t BytesFrom(const void* block, size_t block_size, const void* at) {
  const auto* begin = static_cast<const BYTE*>(block);
  const auto* p = static_cast<const BYTE*>(at);
  if (p < begin || p >= begin + block_size) return 0;
  return static_cast<size_t>(begin + block_size - p);
}

}  // namespace

size_t StoredDevModeBytes(const DEVMODEA* dm, size_t available, bool* has_driver_part) {
  *has_driver_part = false;
  if (!dm || available < offsetof(DEVMODEA, dmDriverExtra) + sizeof(dm->dmDriverExtra)) return 0;
  const size_t public_size = dm->dmSize < available ? dm->dmSize : available;
  if (public_size == dm->dmSize && available - public_size >= dm->dmDriverExtra) {
    *has_driver_part = true;
    return public_size + dm->dmDriverExtra;
  }
  return public_size;
}

bool DevModeFields::operator==(const DevModeFields& o) const {
  if (mask != o.mask) return false;
  for (const DevModeMember& m : kDevModeMembers)
    if ((mask & m.flag) && this->*m.field != o.*m.field) return false;
  return true;
}

DWORD KnownDevModeMembers() {
  DWORD known = 0;
  for (const DevModeMember& m : kDevModeMembers) known |= m.flag;
  return known;
}

DevModeFields OrientationAndPaperFields(int32_t orientation, int32_t paper) {
  DevModeFields f;
  f.mask = DM_ORIENTATION | DM_PAPERSIZE;
  f.orientation = static_cast<short>(static_cast<uint16_t>(orientation & 0xFFFF));
  f.paper = static_cast<short>(static_cast<uint16_t>(paper & 0xFFFF));
  return f;
}

std::string DevModeFieldsText(const DevModeFields& f) {
  std::string text;
  for (const DevModeMember& m : kDevModeMembers) {
    if (!(f.mask & m.flag)) continue;
    if (!text.empty()) text += ", ";
    text += std::string(m.name) + " " + std::to_string(f.*m.field);
  }
  return text;
}

namespace {

// The members of `mask` as the device mode of `size` bytes holds them: false
// when it does not hold every one of them in its public part.
bool ReadMembers(const DEVMODEA* dm, size_t size, DWORD mask, DevModeFields* out) {
  DevModeFields f;
  f.mask = mask;
  for (const DevModeMember& m : kDevModeMembers) {
    if (!(mask & m.flag)) continue;
    if (!DevModeHasMember(dm, size, m.offset)) return false;
    std::memcpy(&(f.*m.field), reinterpret_cast<const BYTE*>(dm) + m.offset, sizeof(short));
  }
  *out = f;
  return true;
}

void WriteMembers(DEVMODEA* dm, const DevModeFields& f) {
  for (const DevModeMember& m : kDevModeMembers)
    if (f.mask & m.flag) std::memcpy(reinterpret_cast<BYTE*>(dm) + m.offset, &(f.*m.field), sizeof(short));
}

}  // namespace

PreparedDefaults PreparePrinterDefaults(const std::string& name, const DevModeFields& wanted) {
  using Status = PreparedDefaults::Status;
  PreparedDefaults p;
  p.name_ = name;
  p.printer_ = OpenPrinterByName(name);
  if (!p.printer_) return p;
  p.status_ = Status::Unreadable;
  DWORD info_size = 0;
  p.info_ = FetchPrinterInfo2(p.printer_.get(), &info_size);
  if (!p.info_) return p;
  auto* info = BlockAs<PRINTER_INFO_2A>(p.info_);
  LPSTR device = const_cast<LPSTR>(name.c_str());

  // The device mode the driver starts from: the printer's stored one, only
  // as far as the spooler's block holds it, or the driver's own.
  UniqueGlobal driver_devmode;
  const DEVMODEA* stored = info->pDevMode;
  size_t stored_bytes = 0;
  bool has_driver_part = false;
  if (stored) {
    stored_bytes = StoredDevModeBytes(stored, BytesFrom(info, info_size, stored), &has_driver_part);
  } else {
    DWORD size = 0;
    driver_devmode = GetPrinterDeviceMode(name, p.printer_.get(), &size);
    if (!driver_devmode) return p;
    stored = BlockAs<DEVMODEA>(driver_devmode);
    stored_bytes = StoredDevModeBytes(stored, size, &has_driver_part);
  }
  // A device mode that does not hold every member asked for has nothing to
  // read or set.
  DevModeFields before;
  if (!ReadMembers(stored, stored_bytes, wanted.mask, &before)) {
    p.status_ = Status::NotHeld;
    return p;
  }
  p.before_ = before;
  if ((stored->dmFields & wanted.mask) != wanted.mask) {
    p.status_ = Status::NotHeld;
    return p;
  }

  // The driver's input: a copy of what is there, claiming no more.
  UniqueGlobal input_block = AllocZeroedBlock(stored_bytes);
  if (!input_block) return p;
  auto* input = BlockAs<DEVMODEA>(input_block);
  std::memcpy(input, stored, stored_bytes);
  input->dmSize = static_cast<WORD>(has_driver_part ? stored->dmSize : stored_bytes);
  if (!has_driver_part) input->dmDriverExtra = 0;
  // Only the members asked for are taken from the input in the merge.
  input->dmFields = wanted.mask;
  WriteMembers(input, wanted);

  // The driver's output: a block of the size it asks for.
  const LONG merged_size = DocumentPropertiesA(nullptr, p.printer_.get(), device, nullptr, nullptr, 0);
  if (merged_size <= 0) return p;
  p.merged_block_ = AllocZeroedBlock(static_cast<SIZE_T>(merged_size));
  if (!p.merged_block_) return p;
  auto* merged = BlockAs<DEVMODEA>(p.merged_block_);
  p.status_ = Status::Refused;
  if (DocumentPropertiesA(nullptr, p.printer_.get(), device, merged, input,
                          DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
    return p;
  if (!ReadMembers(merged, static_cast<size_t>(merged_size), wanted.mask, &p.merged_)) return p;
  p.status_ = Status::Ready;
  return p;
}

int PreparedDefaults::Commit() {
  if (status_ != Status::Ready) return 0;
  auto* info = BlockAs<PRINTER_INFO_2A>(info_);
  info->pDevMode = BlockAs<DEVMODEA>(merged_block_);
  info->pSecurityDescriptor = nullptr;  // leave the printer's security as it is
  if (!SetPrinterA(printer_.get(), 2, reinterpret_cast<LPBYTE>(info), 0)) return 0;
  Broadcast(WM_DEVMODECHANGE, reinterpret_cast<LPARAM>(name_.c_str()));
  return 1;
}

int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<DevModeFields>* before) {
  PreparedDefaults prepared = PreparePrinterDefaults(name, OrientationAndPaperFields(orientation, paper_code));
  if (before && prepared.before()) *before = *prepared.before();
  return prepared.Commit();
}
