#include "print_library/printers/printers.h"

#include <cstddef>
#include <cstring>

#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/utf.h"
#include "print_library/base/unicode_functions.h"
#include "print_library/settings/page_setup_store.h"

namespace {

// The spooler's four Unicode functions, or null where any is missing.
const UnicodeFunctions* SpoolerUnicode() {
  const UnicodeFunctions* w = Unicode();
  return w && w->OpenPrinterW && w->GetPrinterW && w->SetPrinterW && w->DocumentPropertiesW ? w : nullptr;
}

// The profile's two Unicode functions, or null where either is missing.
const UnicodeFunctions* ProfileUnicode() {
  const UnicodeFunctions* w = Unicode();
  return w && w->GetProfileStringW && w->WriteProfileStringW ? w : nullptr;
}

// Announces a change to every top-level window, with the text lParam points
// at where there is one (a printer's name). A window that answers is given a
// second, as long as the browser's own notices wait; one the system already
// counts as hung (no message taken for five seconds) is skipped, so that a
// frozen program does not hold a request up.
constexpr UINT kAnnounceTimeoutMs = 1000;
constexpr UINT kAnnounceFlags = SMTO_NORMAL | SMTO_ABORTIFHUNG;

void Broadcast(UINT msg, const std::string* text = nullptr) {
  const UnicodeFunctions* w = Unicode();
  if (w && w->SendMessageTimeoutW) {
    const WideText wide = text ? Utf16FromUtf8(*text) : WideText();
    w->SendMessageTimeoutW(HWND_BROADCAST, msg, 0, text ? reinterpret_cast<LPARAM>(wide.c_str()) : 0,
                           kAnnounceFlags, kAnnounceTimeoutMs, nullptr);
    return;
  }
  const std::string ansi = text ? CodePageFromUtf8(*text) : std::string();
  SendMessageTimeoutA(HWND_BROADCAST, msg, 0, text ? reinterpret_cast<LPARAM>(ansi.c_str()) : 0, kAnnounceFlags,
                      kAnnounceTimeoutMs, nullptr);
}

// --- the spooler's functions of each form ---

struct AnsiSpooler {
  using Char = char;
  using Text = std::string;
  using DevMode = DEVMODEA;
  using Info2 = PRINTER_INFO_2A;
  using Info8 = PRINTER_INFO_8A;
  using Info9 = PRINTER_INFO_9A;
  static constexpr ValueForm kForm = ValueForm::CodePage;
  static Text Name(const std::string& utf8) { return CodePageFromUtf8(utf8); }
  static std::string Utf8(const Char* text) { return text ? Utf8FromCodePage(text) : std::string(); }
  static BOOL Open(const Text& name, HANDLE* printer) {
    return OpenPrinterA(const_cast<LPSTR>(name.c_str()), printer, nullptr);
  }
  static BOOL Get(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterA(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, LPBYTE info) { return SetPrinterA(printer, level, info, 0); }
  static LONG Properties(HANDLE printer, const Text& device, DevMode* out, DevMode* in, DWORD mode) {
    return DocumentPropertiesA(nullptr, printer, const_cast<LPSTR>(device.c_str()), out, in, mode);
  }
};

struct WideSpooler {
  using Char = WCHAR;
  using Text = WideText;
  using DevMode = DEVMODEW;
  using Info2 = PRINTER_INFO_2W;
  using Info8 = PRINTER_INFO_8W;
  using Info9 = PRINTER_INFO_9W;
  static constexpr ValueForm kForm = ValueForm::Utf16;
  static Text Name(const std::string& utf8) { return Utf16FromUtf8(utf8); }
  static std::string Utf8(const Char* text) { return Utf8FromUtf16(text); }
  static BOOL Open(const Text& name, HANDLE* printer) {
    return SpoolerUnicode()->OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer, nullptr);
  }
  static BOOL Get(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    return SpoolerUnicode()->GetPrinterW(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, LPBYTE info) { return SpoolerUnicode()->SetPrinterW(printer, level, info, 0); }
  static LONG Properties(HANDLE printer, const Text& device, DevMode* out, DevMode* in, DWORD mode) {
    return SpoolerUnicode()->DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(device.c_str()), out, in, mode);
  }
};

// Runs `f` with the spooler's functions of `form` (the ANSI ones where the
// Unicode ones are not to be had).
template <typename F>
auto WithSpooler(ValueForm form, F&& f) {
  if (form == ValueForm::Utf16 && SpoolerUnicode()) return f(WideSpooler());
  return f(AnsiSpooler());
}
template <typename F>
auto WithSpooler(F&& f) {
  return WithSpooler(SpoolerForm(), f);
}

template <typename S>
UniquePrinter OpenWith(const std::string& name) {
  if (name.empty()) return UniquePrinter();
  HANDLE raw = nullptr;
  if (!S::Open(S::Name(name), &raw) || !raw) return UniquePrinter();
  return UniquePrinter(raw);
}

// The printer's information at `level` in a new fixed block, or an empty
// owner: the size is asked first; a size query that fails other than for
// want of a buffer, or gives no size, gives none (`error`, optional, then
// receives the spooler's error).
template <typename S>
UniqueGlobal FetchInfo(HANDLE printer, DWORD level, DWORD* size, DWORD* error = nullptr) {
  if (size) *size = 0;
  if (error) *error = ERROR_SUCCESS;
  DWORD needed = 0;
  SetLastError(0);
  const BOOL sized = S::Get(printer, level, nullptr, 0, &needed);
  if ((!sized && GetLastError() != ERROR_INSUFFICIENT_BUFFER) || needed == 0) {
    if (error) *error = GetLastError();
    return UniqueGlobal();
  }
  UniqueGlobal block = AllocZeroedBlock(needed);
  if (!block) return UniqueGlobal();
  DWORD filled = needed;
  if (!S::Get(printer, level, BlockAs<BYTE>(block), needed, &filled)) {
    if (error) *error = GetLastError();
    return UniqueGlobal();
  }
  if (size) *size = needed;
  return block;
}

// The driver's device mode: its size asked, then the device mode the user's
// programs print with in a block of that size.
template <typename S>
DeviceMode DriverDeviceMode(const std::string& name, HANDLE printer) {
  const typename S::Text device = S::Name(name);
  const LONG bytes = S::Properties(printer, device, nullptr, nullptr, 0);
  if (bytes <= 0) return DeviceMode();
  UniqueGlobal block = AllocZeroedBlock(static_cast<SIZE_T>(bytes));
  if (!block) return DeviceMode();
  if (S::Properties(printer, device, BlockAs<typename S::DevMode>(block), nullptr, DM_OUT_BUFFER) != IDOK)
    return DeviceMode();
  return DeviceMode(std::move(block), static_cast<DWORD>(bytes), S::kForm);
}

// --- the profile's functions of each form ---

template <typename Char>
struct Profile;
template <>
struct Profile<char> {
  static std::string Text(const char* utf8) { return CodePageFromUtf8(utf8); }
  static std::string Utf8(const std::string& text) { return Utf8FromCodePage(text); }
  static DWORD Get(const char* section, const char* key, const char* fallback, char* buffer, DWORD size) {
    return GetProfileStringA(section, key, fallback, buffer, size);
  }
  static BOOL Write(const char* section, const char* key, const char* text) {
    return WriteProfileStringA(section, key, text);
  }
};
template <>
struct Profile<WCHAR> {
  static WideText Text(const char* utf8) { return Utf16FromUtf8(utf8); }
  static std::string Utf8(const WideText& text) { return Utf8FromUtf16(text); }
  static DWORD Get(const WCHAR* section, const WCHAR* key, const WCHAR* fallback, WCHAR* buffer, DWORD size) {
    return ProfileUnicode()->GetProfileStringW(section, key, fallback, buffer, size);
  }
  static BOOL Write(const WCHAR* section, const WCHAR* key, const WCHAR* text) {
    return ProfileUnicode()->WriteProfileStringW(section, key, text);
  }
};

// The one read of a profile entry in one form: into a zero-filled buffer of
// `size` characters; the count the profile gives and the text up to its zero.
template <typename Char>
DWORD ReadProfileIn(const char* section, const char* key, const std::basic_string<Char>& fallback, DWORD size,
                    std::basic_string<Char>* text) {
  using P = Profile<Char>;
  std::basic_string<Char> buffer(size, Char(0));
  const std::basic_string<Char> section_text = P::Text(section);
  const std::basic_string<Char> key_text = key ? P::Text(key) : std::basic_string<Char>();
  const DWORD n = P::Get(section_text.c_str(), key ? key_text.c_str() : nullptr, fallback.c_str(), &buffer[0], size);
  // Never past the buffer, whatever the count; the text ends at its zero.
  buffer.resize(n < size ? n : size - 1);
  *text = buffer.substr(0, buffer.find(Char(0)));
  return n;
}

// Runs `f` with a character of the profile's form.
template <typename F>
auto WithProfile(F&& f) {
  if (ProfileUnicode()) return f(WCHAR());
  return f(char());
}

template <typename Char>
bool ReadDeviceEntryIn(StoredValue* entry) {
  // A default no entry can hold tells a missing entry from a failed read.
  const std::basic_string<Char> missing(1, Char(1));
  for (DWORD size = 256; size <= 65536; size *= 4) {
    std::basic_string<Char> text;
    const DWORD n = ReadProfileIn<Char>("windows", "device", missing, size, &text);
    if (n == 0) return false;
    // A count that fills the buffer may have been cut: read again, larger.
    if (n < size - 1) {
      if (text == missing) text.clear();
      entry->type = REG_SZ;
      entry->bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(Char));
      return true;
    }
  }
  return false;
}

// Writes a "device" entry of the form of `Char` (an empty one removes it).
template <typename Char>
BOOL WriteDeviceEntryIn(const StoredValue& entry) {
  using P = Profile<Char>;
  std::basic_string<Char> text(entry.bytes.size() / sizeof(Char), Char(0));
  if (!text.empty()) std::memcpy(&text[0], entry.bytes.data(), text.size() * sizeof(Char));
  const std::basic_string<Char> section = P::Text("windows"), key = P::Text("device");
  return P::Write(section.c_str(), key.c_str(), text.empty() ? nullptr : text.c_str());
}

// --- device modes ---

// The members of `mask` as the device mode of `size` bytes holds them: false
// when it does not hold every one of them in its public part.
template <typename DevMode>
bool ReadMembers(const DevMode* dm, size_t size, DWORD mask, DevModeFields* out) {
  DevModeFields f;
  f.mask = mask;
  for (const DevModeMember& m : kDevModeMembers) {
    if (!(mask & m.flag)) continue;
    const size_t offset = m.offset.In<DevMode>();
    if (!DevModeHasMember(dm, size, offset)) return false;
    std::memcpy(&(f.*m.field), reinterpret_cast<const BYTE*>(dm) + offset, sizeof(short));
  }
  *out = f;
  return true;
}

template <typename DevMode>
void WriteMembers(DevMode* dm, const DevModeFields& f) {
  for (const DevModeMember& m : kDevModeMembers)
    if (f.mask & m.flag) std::memcpy(reinterpret_cast<BYTE*>(dm) + m.offset.In<DevMode>(), &(f.*m.field), sizeof(short));
}

// Whether two device modes of the spooler's (each as far as its block
// holds it) are the same, the device name and the members of `mask` aside:
// both whole, of one size, and every other byte alike.
template <typename DevMode>
bool SameApartFrom(const DevMode* a, size_t a_available, const DevMode* b, size_t b_available, DWORD mask) {
  bool a_whole = false, b_whole = false;
  const size_t a_bytes = StoredDevModeBytes(a, a_available, &a_whole);
  const size_t b_bytes = StoredDevModeBytes(b, b_available, &b_whole);
  if (!a_whole || !b_whole || a_bytes != b_bytes || a->dmSize != b->dmSize) return false;
  std::string x(reinterpret_cast<const char*>(a), a_bytes), y(reinterpret_cast<const char*>(b), b_bytes);
  const size_t name_bytes = offsetof(DevMode, dmSpecVersion);
  for (std::string* s : {&x, &y}) {
    s->replace(0, name_bytes, name_bytes, '\0');
    for (const DevModeMember& m : kDevModeMembers) {
      const size_t offset = m.offset.In<DevMode>();
      if ((mask & m.flag) && DevModeHasMember(a, a_bytes, offset)) s->replace(offset, sizeof(short), sizeof(short), '\0');
    }
  }
  return x == y;
}

}  // namespace

// --- the spooler ---

ValueForm SpoolerForm() { return SpoolerUnicode() ? ValueForm::Utf16 : ValueForm::CodePage; }

ValueForm ProfileForm() { return ProfileUnicode() ? ValueForm::Utf16 : ValueForm::CodePage; }

UniquePrinter OpenPrinterByName(const std::string& name) {
  return WithSpooler([&](auto s) { return OpenWith<decltype(s)>(name); });
}

UniquePrinter OpenPrinterInCodePage(const std::string& name) { return OpenWith<AnsiSpooler>(name); }

UniqueGlobal FetchPrinterInfo2(HANDLE printer, DWORD* size) { return FetchInfo<AnsiSpooler>(printer, 2, size); }

bool ReadDriverAndPort(const std::string& name, std::string* driver, std::string* port) {
  return WithSpooler([&](auto s) {
    using S = decltype(s);
    UniquePrinter printer = OpenWith<S>(name);
    if (!printer) return false;
    UniqueGlobal block = FetchInfo<S>(printer.get(), 2, nullptr);
    if (!block) return false;
    const auto* info = BlockAs<typename S::Info2>(block);
    *driver = S::Utf8(info->pDriverName);
    *port = S::Utf8(info->pPortName);
    return true;
  });
}

// --- the profile ---

std::string PrinterNameFromDeviceEntry(const std::string& entry) {
  for (size_t i = 1; i < entry.size(); ++i)
    if (entry[i] == ',' && entry[i - 1] != ',') return entry.substr(0, i);
  return entry;
}

DWORD ReadProfileText(const char* section, const char* key, const char* fallback, DWORD buffer_size,
                      std::string* text) {
  return WithProfile([&](auto c) {
    using Char = decltype(c);
    std::basic_string<Char> read;
    const DWORD n = ReadProfileIn<Char>(section, key, Profile<Char>::Text(fallback), buffer_size, &read);
    *text = Profile<Char>::Utf8(read);
    return n;
  });
}

int ReadDefaultPrinter(std::string* name) {
  std::string entry;
  if (ReadProfileText("windows", "device", ",,,", 250, &entry) == 0) return 0;
  if (name) *name = PrinterNameFromDeviceEntry(entry);
  return 1;
}

bool ReadDeviceEntry(ValueForm form, StoredValue* entry) {
  StoredValue read;
  read.form = form;
  if (form == ValueForm::Utf16) {
    if (!ProfileUnicode() || !ReadDeviceEntryIn<WCHAR>(&read)) return false;
  } else if (!ReadDeviceEntryIn<char>(&read)) {
    return false;
  }
  *entry = read;
  return true;
}

StoredValue DeviceEntryValue(ValueForm form, const std::string& utf8) {
  StoredValue v;
  v.type = REG_SZ;
  v.form = form;
  if (form == ValueForm::CodePage) {
    v.bytes = CodePageFromUtf8(utf8);
  } else {
    const WideText wide = Utf16FromUtf8(utf8);
    v.bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(WCHAR));
  }
  return v;
}

std::string DeviceEntryText(const StoredValue& entry) { return TextOfStored(entry); }

int WriteDeviceEntry(const StoredValue& entry) {
  const bool wide = entry.form == ValueForm::Utf16;
  if (wide && !ProfileUnicode()) return 0;
  if (!(wide ? WriteDeviceEntryIn<WCHAR>(entry) : WriteDeviceEntryIn<char>(entry))) return 0;
  Broadcast(WM_WININICHANGE);
  return 1;
}

bool SamePrinterName(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

bool DeviceEntryFor(const std::string& name, StoredValue* entry) {
  std::string driver, port;
  if (!ReadDriverAndPort(name, &driver, &port) || driver.empty() || port.empty()) return false;
  // The entry is built from the name as given, not as the spooler spells it.
  *entry = DeviceEntryValue(ProfileForm(), name + "," + driver + "," + port);
  return true;
}

int SwitchDefaultPrinter(const std::string& name) {
  StoredValue entry;
  if (!DeviceEntryFor(name, &entry)) return 0;
  return WriteDeviceEntry(entry);
}

bool PrinterInstalled(const std::string& name) {
  if (name.empty()) return false;
  std::string entry;
  return ReadProfileText("devices", name.c_str(), "", 8, &entry) > 0;
}

// --- device modes ---

bool ReadDevModeMember(const void* dm, size_t size, ValueForm form, const DevModeOffset& member, short* value) {
  const size_t offset = member.In(form);
  const bool held = form == ValueForm::Utf16 ? DevModeHasMember(static_cast<const DEVMODEW*>(dm), size, offset)
                                             : DevModeHasMember(static_cast<const DEVMODEA*>(dm), size, offset);
  if (!held) return false;
  std::memcpy(value, static_cast<const BYTE*>(dm) + offset, sizeof(short));
  return true;
}

bool DeviceMode::SetMember(const DevModeOffset& member, short value) {
  short now = 0;
  if (!Member(member, &now)) return false;
  std::memcpy(static_cast<BYTE*>(block_.get()) + member.In(form_), &value, sizeof(short));
  return true;
}

DeviceMode GetPrinterDeviceMode(const std::string& name, HANDLE printer) {
  return GetPrinterDeviceMode(name, printer, SpoolerForm());
}

DeviceMode GetPrinterDeviceMode(const std::string& name, HANDLE printer, ValueForm form) {
  return WithSpooler(form, [&](auto s) { return DriverDeviceMode<decltype(s)>(name, printer); });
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

// --- a change of a printer's defaults ---

// `level`: the one to read and set; none: the user's where the system knows it.
template <typename S>
PreparedDefaults PrepareWith(const std::string& name, const DevModeFields& wanted,
                             std::optional<DefaultsLevel> level) {
  using Status = PreparedDefaults::Status;
  using DevMode = typename S::DevMode;
  PreparedDefaults p;
  p.name_ = name;
  p.form_ = S::kForm;
  p.printer_ = OpenWith<S>(name);
  if (!p.printer_) return p;
  p.status_ = Status::Unreadable;
  HANDLE printer = p.printer_.get();

  // The user's own device mode (level 9), where the system keeps one per user.
  const DevMode* own = nullptr;
  size_t own_available = 0;
  const bool users_level = level ? *level == DefaultsLevel::User : Unicode() != nullptr;
  if (users_level) {
    DWORD error = ERROR_SUCCESS;
    p.info_ = FetchInfo<S>(printer, 9, &p.info_size_, &error);
    if (p.info_) {
      p.level_ = DefaultsLevel::User;
      own = BlockAs<typename S::Info9>(p.info_)->pDevMode;
      p.users_own_ = own != nullptr;
      if (own) own_available = BytesFrom(p.info_.get(), p.info_size_, own);
    } else if (level || error != ERROR_INVALID_LEVEL) {
      return p;
    }
  }

  // Without one of the user's, what the user's programs see: the printer's
  // record's device mode (the record is the one stored back at level 2).
  UniqueGlobal record;
  DWORD record_size = 0;
  if (!own) {
    record = FetchInfo<S>(printer, 2, &record_size);
    if (!record) return p;
  }

  // The device mode the driver starts from: the user's own, or the printer's
  // stored one, only as far as the spooler's block holds it, or the driver's own.
  DeviceMode driver_devmode;
  const DevMode* stored = own;
  size_t available = own_available;
  if (!stored) {
    stored = BlockAs<typename S::Info2>(record)->pDevMode;
    if (stored) available = BytesFrom(record.get(), record_size, stored);
  }
  if (!stored) {
    driver_devmode = DriverDeviceMode<S>(name, printer);
    if (!driver_devmode) return p;
    stored = static_cast<const DevMode*>(driver_devmode.data());
    available = driver_devmode.size();
  }
  if (p.level_ == DefaultsLevel::Printer) {
    p.info_ = std::move(record);
    p.info_size_ = record_size;
  }

  // A device mode that does not hold every member asked for has nothing to
  // read or set.
  DevModeFields before;
  if (!ReadMembers(stored, available, wanted.mask, &before)) {
    p.status_ = Status::NotHeld;
    return p;
  }
  p.before_ = before;
  if ((stored->dmFields & wanted.mask) != wanted.mask) {
    p.status_ = Status::NotHeld;
    return p;
  }

  // The driver's input: a copy of what is there, claiming no more.
  size_t input_size = 0;
  UniqueGlobal input_block = StoredDevModeCopy(stored, available, &input_size);
  if (!input_block) return p;
  auto* input = BlockAs<DevMode>(input_block);
  // Only the members asked for are taken from the input in the merge.
  input->dmFields = wanted.mask;
  WriteMembers(input, wanted);

  // The driver's output: a block of the size it asks for.
  const typename S::Text device = S::Name(name);
  const LONG merged_size = S::Properties(printer, device, nullptr, nullptr, 0);
  if (merged_size <= 0) return p;
  p.merged_block_ = AllocZeroedBlock(static_cast<SIZE_T>(merged_size));
  if (!p.merged_block_) return p;
  auto* merged = BlockAs<DevMode>(p.merged_block_);
  p.status_ = Status::Refused;
  if (S::Properties(printer, device, merged, input, DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) return p;
  if (!ReadMembers(merged, static_cast<size_t>(merged_size), wanted.mask, &p.merged_)) return p;
  p.status_ = Status::Ready;
  return p;
}

template <typename S>
int PreparedDefaults::CommitWith() {
  auto* merged = BlockAs<typename S::DevMode>(merged_block_);
  if (level_ == DefaultsLevel::User) {
    typename S::Info9 nine = {merged};
    if (!S::Set(printer_.get(), 9, reinterpret_cast<LPBYTE>(&nine))) return 0;
  } else {
    auto* info = BlockAs<typename S::Info2>(info_);
    info->pDevMode = merged;
    info->pSecurityDescriptor = nullptr;  // leave the printer's security as it is
    if (!S::Set(printer_.get(), 2, reinterpret_cast<LPBYTE>(info))) return 0;
  }
  Broadcast(WM_DEVMODECHANGE, &name_);
  return 1;
}

int PreparedDefaults::Commit() {
  if (status_ != Status::Ready) return 0;
  return WithSpooler(form_, [&](auto s) { return CommitWith<decltype(s)>(); });
}

template <typename S>
int PreparedDefaults::RemoveWith() {
  using DevMode = typename S::DevMode;
  // The user's own device mode as it is now, and the printer's own (level
  // 8), which the user sees without one.
  DWORD own_size = 0, global_size = 0;
  UniqueGlobal own_info = FetchInfo<S>(printer_.get(), 9, &own_size);
  if (!own_info) return 0;
  const DevMode* own = BlockAs<typename S::Info9>(own_info)->pDevMode;
  UniqueGlobal global_info = FetchInfo<S>(printer_.get(), 8, &global_size);
  if (!own || !global_info) return 0;
  const DevMode* global = BlockAs<typename S::Info8>(global_info)->pDevMode;
  if (!global || !SameApartFrom(own, BytesFrom(own_info.get(), own_size, own), global,
                                BytesFrom(global_info.get(), global_size, global), merged_.mask))
    return 0;
  typename S::Info9 none = {nullptr};
  if (!S::Set(printer_.get(), 9, reinterpret_cast<LPBYTE>(&none))) return 0;
  // A spooler that takes the call yet keeps one: the merge is committed after all.
  UniqueGlobal after = FetchInfo<S>(printer_.get(), 9, nullptr);
  if (!after || BlockAs<typename S::Info9>(after)->pDevMode) return 0;
  Broadcast(WM_DEVMODECHANGE, &name_);
  return 1;
}

int PreparedDefaults::RemoveUsersOwn() {
  if (status_ != Status::Ready || level_ != DefaultsLevel::User || !users_own_) return 0;
  return WithSpooler(form_, [&](auto s) { return RemoveWith<decltype(s)>(); });
}

PreparedDefaults PreparePrinterDefaults(const std::string& name, const DevModeFields& wanted) {
  return WithSpooler([&](auto s) { return PrepareWith<decltype(s)>(name, wanted, std::nullopt); });
}

PreparedDefaults PrepareDefaultsAt(const std::string& name, const DevModeFields& wanted, DefaultsLevel level) {
  return WithSpooler([&](auto s) { return PrepareWith<decltype(s)>(name, wanted, level); });
}

int SetPrinterPaperAndOrientation(const std::string& name, int32_t orientation, int32_t paper_code,
                                  std::optional<DevModeFields>* before) {
  PreparedDefaults prepared = PreparePrinterDefaults(name, OrientationAndPaperFields(orientation, paper_code));
  if (before && prepared.before()) *before = *prepared.before();
  return prepared.Commit();
}
