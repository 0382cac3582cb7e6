#include "print_library/exports/page_setup_export.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/utf.h"
#include "print_library/base/unicode_functions.h"

#include "print_library/exports/export_texts.h"
#include "print_library/settings/browser_version.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/frame/export_guard.h"
#include "platform/owners.h"
#include "print_library/base/message_box.h"
#include "print_library/base/text_args.h"
#include "print_library/settings/process_state.h"
#include "print_library/settings/page_setup_store.h"
#include "print_library/settings/paper_sizes.h"
#include "print_library/printers/printers.h"
#include "print_library/request/recovery.h"
#include "print_library/settings/setting_units.h"
#include "print_library/settings/text_numbers.h"

namespace {

// Profile reads of section "devices" go through buffers of this size.
constexpr DWORD kDevicesBufferSize = 5000;

// Tokens of a "devices" entry are separated by runs of commas and blanks.
bool IsDevicesSeparator(char c) { return c == ',' || c == ' '; }

// The dialog of each form: the Unicode one with a DEVMODEW and a DEVNAMES
// whose offsets count WCHARs, where the system has it and the spooler is
// asked in UTF-16; else the ANSI one.
template <typename Char>
struct PageSetupForm;
template <>
struct PageSetupForm<char> {
  using Record = PAGESETUPDLGA;
  static constexpr ValueForm kForm = ValueForm::CodePage;
  static std::string Text(const std::string& utf8) { return CodePageFromUtf8(utf8); }
  static std::string Utf8(const std::string& text) { return Utf8FromCodePage(text); }
  static BOOL Show(Record* record) { return PageSetupDlgA(record); }
};
template <>
struct PageSetupForm<WCHAR> {
  using Record = PAGESETUPDLGW;
  static constexpr ValueForm kForm = ValueForm::Utf16;
  static WideText Text(const std::string& utf8) { return Utf16FromUtf8(utf8); }
  static std::string Utf8(const WideText& text) { return Utf8FromUtf16(text); }
  static BOOL Show(Record* record) { return Unicode()->PageSetupDlgW(record); }
};

bool WidePageSetup() {
  const UnicodeFunctions* w = Unicode();
  return w && w->PageSetupDlgW && SpoolerForm() == ValueForm::Utf16;
}

// The page-setup dialog's record; the device-mode and device-names blocks it
// holds when the call ends (the ones handed in, or the ones the dialog put in
// their place) are freed with it.
template <typename Record>
class PageSetupRecord {
 public:
  PageSetupRecord() {
    std::memset(&psd_, 0, sizeof psd_);
    psd_.lStructSize = sizeof psd_;
    psd_.Flags = PSD_MARGINS;
  }
  PageSetupRecord(const PageSetupRecord&) = delete;
  PageSetupRecord& operator=(const PageSetupRecord&) = delete;
  ~PageSetupRecord() {
    UniqueGlobal names(psd_.hDevNames);
    UniqueGlobal mode(psd_.hDevMode);
  }
  Record* get() { return &psd_; }

 private:
  Record psd_;
};

// A new movable, zero-filled block holding `bytes` bytes of `data`; null when
// it cannot be had.
HGLOBAL MoveableCopy(const void* data, SIZE_T bytes) {
  UniqueGlobal block = AllocMoveableBlock(bytes);
  BlockLock<void> memory(block.get());
  if (!memory) return nullptr;
  std::memcpy(memory.get(), data, bytes);
  // Unlocked before release, so the handle is handed over with no lock left on it. On the earlier
  // null return the block's owner frees it.
  memory.unlock();
  return block.release();
}

std::string ProfileText(LPCSTR key) {
  std::string text;
  ReadProfileText("devices", key, "", kDevicesBufferSize, &text);
  return text;
}

// The printer for the dialog: given, remembered, the browser's (on exactly
// 5.5), or the default printer.
std::string ChoosePrinter(const std::string& printer) {
  if (!printer.empty()) return printer;
  if (!RememberedPrinterName.empty()) return RememberedPrinterName;
  std::string name;
  // Without a browser value, the name stays empty and the default printer is read next.
  if (IsExactly55(BrowserVersion)) name = ReadPageSetupValue("printer");
  if (name.empty()) ReadDefaultPrinter(&name);
  return name;
}

// The caller's text wins, then the remembered margins if any is set, then the browser's page
// setup. The result goes into rtMargin, which PrepareRecord declares to be in thousandths of an
// inch.
MarginRect InitialMargins(const std::string& margins) {
  if (!margins.empty()) return MarginsFromText(margins);
  if (AnyMarginSet(RememberedMargins)) return RememberedMargins;
  return ReadPageSetupMargins();
}

// The paper the dialog opens on: the named one, the remembered one, or the
// browser's (on exactly 5.5); 0 keeps the printer's own.
int32_t InitialPaperCode(const std::string& paper_name) {
  if (!paper_name.empty()) {
    // The code is stored even when the lookup gives 0, so such a name also clears the paper
    // remembered earlier.
    RememberedDeviceSettings.paper_code = PaperCodeFromName(paper_name);
    return RememberedDeviceSettings.paper_code;
  }
  if (RememberedDeviceSettings.paper_code != 0) return RememberedDeviceSettings.paper_code;
  if (IsExactly55(BrowserVersion)) return TextToInt(ReadPageSetupValue("paper_size"));
  return 0;
}

// Fills the record from the named printer's device mode; `printer` is its open
// handle. Nothing here is remembered when the device mode cannot be had.
template <typename Char>
void PrepareRecord(typename PageSetupForm<Char>::Record* psd, const std::string& printer_name, HANDLE printer,
                   const std::string& margins, const std::string& paper_name, int orientation) {
  using Form = PageSetupForm<Char>;
  DeviceMode dm = GetPrinterDeviceMode(printer_name, printer, Form::kForm);
  if (!dm) return;
  psd->Flags |= PSD_INTHOUSANDTHSOFINCHES;

  MarginRect m = InitialMargins(margins);
  psd->rtMargin.left = m.left;
  psd->rtMargin.top = m.top;
  psd->rtMargin.right = m.right;
  psd->rtMargin.bottom = m.bottom;
  RememberedMargins = m;

  short orient = orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  dm.SetMember(kOrientationMember, orient);
  RememberedDeviceSettings.orientation = orient;

  int32_t paper = InitialPaperCode(paper_name);
  if (paper != 0) dm.SetMember(kPaperSizeMember, static_cast<short>(paper));

  DevicesEntry entry = ParseDevicesEntry(ProfileText(printer_name.c_str()));
  std::vector<unsigned char> names =
      BuildDevNamesOf<Char>(Form::Text(entry.driver), Form::Text(printer_name), Form::Text(entry.port));
  if (!names.empty()) psd->hDevNames = MoveableCopy(names.data(), names.size());

  psd->hDevMode = MoveableCopy(dm.data(), dm.size());
}

// What the confirmed dialog chose becomes the remembered settings.
template <typename Char>
void RememberChoices(const typename PageSetupForm<Char>::Record& psd) {
  using Form = PageSetupForm<Char>;
  DeviceSettings& s = RememberedDeviceSettings;
  if (psd.hDevMode) {
    SIZE_T size = GlobalSize(psd.hDevMode);
    BlockLock<const void> locked(psd.hDevMode);
    if (const void* dm = locked.get()) {
      short value = 0;
      if (ReadDevModeMember(dm, size, Form::kForm, kOrientationMember, &value)) s.orientation = value;
      if (ReadDevModeMember(dm, size, Form::kForm, kCopiesMember, &value)) s.copies = value;
      if (ReadDevModeMember(dm, size, Form::kForm, kPaperSizeMember, &value)) s.paper_code = value;
    }
  }
  s.paper_width = psd.ptPaperSize.x;
  s.paper_height = psd.ptPaperSize.y;
  RememberedMargins.left = psd.rtMargin.left;
  RememberedMargins.top = psd.rtMargin.top;
  RememberedMargins.right = psd.rtMargin.right;
  RememberedMargins.bottom = psd.rtMargin.bottom;

  std::string device;
  if (psd.hDevNames) {
    SIZE_T size = GlobalSize(psd.hDevNames);
    BlockLock<const unsigned char> names(psd.hDevNames);
    if (names) device = Form::Utf8(DeviceNameFromDevNamesOf<Char>(names.get(), size));
  }
  RememberedPrinterName = device;
}

// The dialog of one form, on the printer chosen.
template <typename Char>
int ShowPageSetup(const std::string& margins, const std::string& paper_name, int orientation,
                  const std::string& requested_printer) {
  PageSetupRecord<typename PageSetupForm<Char>::Record> record;
  auto* psd = record.get();

  std::string printer_name = ChoosePrinter(requested_printer);
  UniquePrinter printer = OpenPrinterByName(printer_name);
  if (!printer) {
    printer_name.clear();
    ReadDefaultPrinter(&printer_name);
    printer = OpenPrinterByName(printer_name);
  }
  bool ready = static_cast<bool>(printer);
  if (ProfileText(nullptr).empty()) {
    LibraryMessageBox("No Printer", MB_OK);
    ready = false;
    printer.reset();
  }
  if (ready) {
    RememberedPrinterName = printer_name;
    PrepareRecord<Char>(psd, printer_name, printer.get(), margins, paper_name, orientation);
    printer.reset();
  }

  psd->hwndOwner = ChooseDialogOwner();
  BOOL confirmed;
  {
    OwnerTopLevelDisabled top_level(psd->hwndOwner);
    confirmed = PageSetupForm<Char>::Show(psd);
  }
  if (!confirmed) return 0;
  RememberChoices<Char>(*psd);
  return 1;
}

template <typename ArgChar>
int ExecPageSetup(const ArgChar* margins_arg, const ArgChar* paper_arg, int orientation,
                  const ArgChar* printer_arg) {
  if (!CheckBrowserVersion()) return 0;
  const std::string margins = TrimText(ArgumentText(margins_arg));
  const std::string paper_name = TrimText(ArgumentText(paper_arg));
  const std::string requested_printer = TrimText(ArgumentText(printer_arg));
  if (WidePageSetup()) return ShowPageSetup<WCHAR>(margins, paper_name, orientation, requested_printer);
  return ShowPageSetup<char>(margins, paper_name, orientation, requested_printer);
}

}  // namespace

// For example, "winspool,Ne00:,15,45" gives driver "winspool" and port "Ne00:"; later tokens are
// ignored. An entry with one token leaves the port empty.
DevicesEntry ParseDevicesEntry(const std::string& entry) {
  DevicesEntry result;
  std::string* tokens[] = {&result.driver, &result.port};
  size_t i = 0;
  for (std::string* token : tokens) {
    while (i < entry.size() && IsDevicesSeparator(entry[i])) ++i;
    size_t start = i;
    while (i < entry.size() && !IsDevicesSeparator(entry[i])) ++i;
    token->assign(entry, start, i - start);
  }
  return result;
}

template <typename Char>
std::vector<unsigned char> BuildDevNamesOf(const std::basic_string<Char>& driver, const std::basic_string<Char>& device,
                                           const std::basic_string<Char>& port) {
  // The offsets count characters: the fixed part's eight bytes are four
  // WCHARs or eight chars.
  const size_t driver_offset = 8 / sizeof(Char);
  const size_t device_offset = driver_offset + driver.size() + 1;
  const size_t output_offset = device_offset + device.size() + 1;
  if (output_offset > 0xFFFF) return {};
  const size_t chars = output_offset + port.size() + 1;
  std::vector<unsigned char> block(chars * sizeof(Char), 0);
  auto put16 = [&block](size_t at, size_t value) {
    block[at] = static_cast<unsigned char>(value & 0xFF);
    block[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
  };
  put16(0, driver_offset);
  put16(2, device_offset);
  put16(4, output_offset);
  put16(6, 0);
  auto put = [&block](size_t at, const std::basic_string<Char>& text) {
    if (!text.empty()) std::memcpy(&block[at * sizeof(Char)], text.data(), text.size() * sizeof(Char));
  };
  put(driver_offset, driver);
  put(device_offset, device);
  put(output_offset, port);
  return block;
}
template std::vector<unsigned char> BuildDevNamesOf(const std::string&, const std::string&, const std::string&);
template std::vector<unsigned char> BuildDevNamesOf(const WideText&, const WideText&, const WideText&);

template <typename Char>
std::basic_string<Char> DeviceNameFromDevNamesOf(const unsigned char* block, size_t size) {
  if (!block || size < 8) return {};
  const size_t offset = (block[2] | (static_cast<size_t>(block[3]) << 8)) * sizeof(Char);
  if (offset >= size) return {};
  // Up to its zero or the block's end, one character at a time (a block's
  // WCHARs need not be aligned for this reader).
  std::basic_string<Char> name;
  for (size_t at = offset; at + sizeof(Char) <= size; at += sizeof(Char)) {
    Char c;
    std::memcpy(&c, block + at, sizeof c);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}
template std::string DeviceNameFromDevNamesOf(const unsigned char*, size_t);
template WideText DeviceNameFromDevNamesOf(const unsigned char*, size_t);

extern "C" int WINAPI KorvelExecWBPageSetup(LPCSTR margins, LPCSTR paper_name, int orientation,
                                            LPCSTR printer) {
  return ExportAfterRecovery([&] { return ExecPageSetup(margins, paper_name, orientation, printer); });
}

extern "C" int WINAPI KorvelExecWBPageSetupW(LPCWSTR margins, LPCWSTR paper_name, int orientation,
                                             LPCWSTR printer) {
  return ExportAfterRecovery([&] { return ExecPageSetup(margins, paper_name, orientation, printer); });
}
