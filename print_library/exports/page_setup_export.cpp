#include "print_library/exports/page_setup_export.h"

#include <cstring>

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

// The page-setup dialog's record; the device-mode and device-names blocks it
// holds when the call ends (the ones handed in, or the ones the dialog put in
// their place) are freed with it.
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
  PAGESETUPDLGA* get() { return &psd_; }

 private:
  PAGESETUPDLGA psd_;
};

// A new movable, zero-filled block holding `bytes` bytes of `data`; null when
// it cannot be had.
HGLOBAL MoveableCopy(const void* data, SIZE_T bytes) {
  UniqueGlobal block = AllocMoveableBlock(bytes);
  BlockLock<void> memory(block.get());
  if (!memory) return nullptr;
  std::memcpy(memory.get(), data, bytes);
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
  if (IsExactly55(BrowserVersion)) name = ReadPageSetupValue("printer");
  if (name.empty()) ReadDefaultPrinter(&name);
  return name;
}

MarginRect InitialMargins(const std::string& margins) {
  if (!margins.empty()) return MarginsFromText(margins);
  if (AnyMarginSet(RememberedMargins)) return RememberedMargins;
  return ReadPageSetupMargins();
}

// The paper the dialog opens on: the named one, the remembered one, or the
// browser's (on exactly 5.5); 0 keeps the printer's own.
int32_t InitialPaperCode(const std::string& paper_name) {
  if (!paper_name.empty()) {
    RememberedDeviceSettings.paper_code = PaperCodeFromName(paper_name);
    return RememberedDeviceSettings.paper_code;
  }
  if (RememberedDeviceSettings.paper_code != 0) return RememberedDeviceSettings.paper_code;
  if (IsExactly55(BrowserVersion)) return TextToInt(ReadPageSetupValue("paper_size"));
  return 0;
}

// Fills the record from the named printer's device mode; `printer` is its open
// handle. Nothing here is remembered when the device mode cannot be had.
void PrepareRecord(PAGESETUPDLGA* psd, const std::string& printer_name, HANDLE printer,
                   const std::string& margins, const std::string& paper_name, int orientation) {
  DWORD size = 0;
  UniqueGlobal devmode = GetPrinterDeviceMode(printer_name, printer, &size);
  if (!devmode) return;
  psd->Flags |= PSD_INTHOUSANDTHSOFINCHES;

  MarginRect m = InitialMargins(margins);
  psd->rtMargin.left = m.left;
  psd->rtMargin.top = m.top;
  psd->rtMargin.right = m.right;
  psd->rtMargin.bottom = m.bottom;
  RememberedMargins = m;

  DEVMODEA* dm = BlockAs<DEVMODEA>(devmode);
  short orient = orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (DevModeHasMember(dm, size, offsetof(DEVMODEA, dmOrientation))) dm->dmOrientation = orient;
  RememberedDeviceSettings.orientation = orient;

  int32_t paper = InitialPaperCode(paper_name);
  if (paper != 0 && DevModeHasMember(dm, size, offsetof(DEVMODEA, dmPaperSize)))
    dm->dmPaperSize = static_cast<short>(paper);

  DevicesEntry entry = ParseDevicesEntry(ProfileText(printer_name.c_str()));
  std::vector<unsigned char> names = BuildDevNames(entry.driver, printer_name, entry.port);
  if (!names.empty()) psd->hDevNames = MoveableCopy(names.data(), names.size());

  psd->hDevMode = MoveableCopy(dm, size);
}

// What the confirmed dialog chose becomes the remembered settings.
void RememberChoices(const PAGESETUPDLGA& psd) {
  DeviceSettings& s = RememberedDeviceSettings;
  if (psd.hDevMode) {
    SIZE_T size = GlobalSize(psd.hDevMode);
    BlockLock<const DEVMODEA> locked(psd.hDevMode);
    if (const DEVMODEA* dm = locked.get()) {
      auto has = [&](size_t offset) { return DevModeHasMember(dm, size, offset); };
      if (has(offsetof(DEVMODEA, dmOrientation))) s.orientation = dm->dmOrientation;
      if (has(offsetof(DEVMODEA, dmCopies))) s.copies = dm->dmCopies;
      if (has(offsetof(DEVMODEA, dmPaperSize))) s.paper_code = dm->dmPaperSize;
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
    if (names) device = DeviceNameFromDevNames(names.get(), size);
  }
  RememberedPrinterName = device;
}

template <typename Char>
int ExecPageSetup(const Char* margins_arg, const Char* paper_arg, int orientation, const Char* printer_arg) {
  if (!CheckBrowserVersion()) return 0;
  std::string margins = TrimText(ArgumentText(margins_arg));
  std::string paper_name = TrimText(ArgumentText(paper_arg));
  std::string requested_printer = TrimText(ArgumentText(printer_arg));

  PageSetupRecord record;
  PAGESETUPDLGA* psd = record.get();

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
    PrepareRecord(psd, printer_name, printer.get(), margins, paper_name, orientation);
    printer.reset();
  }

  psd->hwndOwner = ChooseDialogOwner();
  BOOL confirmed;
  {
    OwnerTopLevelDisabled top_level(psd->hwndOwner);
    confirmed = PageSetupDlgA(psd);
  }
  if (!confirmed) return 0;
  RememberChoices(*psd);
  return 1;
}

}  // namespace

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

std::vector<unsigned char> BuildDevNames(const std::string& driver, const std::string& device,
                                         const std::string& port) {
  const size_t device_offset = 8 + driver.size() + 1;
  const size_t output_offset = device_offset + device.size() + 1;
  if (output_offset > 0xFFFF) return {};
  std::vector<unsigned char> block(driver.size() + device.size() + port.size() + 11, 0);
  auto put16 = [&block](size_t at, size_t value) {
    block[at] = static_cast<unsigned char>(value & 0xFF);
    block[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
  };
  put16(0, 8);
  put16(2, device_offset);
  put16(4, output_offset);
  put16(6, 0);
  std::memcpy(&block[8], driver.data(), driver.size());
  std::memcpy(&block[device_offset], device.data(), device.size());
  std::memcpy(&block[output_offset], port.data(), port.size());
  return block;
}

std::string DeviceNameFromDevNames(const unsigned char* block, size_t size) {
  if (!block || size < 8) return std::string();
  size_t offset = block[2] | (static_cast<size_t>(block[3]) << 8);
  if (offset >= size) return std::string();
  const unsigned char* start = block + offset;
  const void* zero = std::memchr(start, 0, size - offset);
  size_t length = zero ? static_cast<const unsigned char*>(zero) - start : size - offset;
  return std::string(reinterpret_cast<const char*>(start), length);
}

extern "C" int WINAPI KorvelExecWBPageSetup(LPCSTR margins, LPCSTR paper_name, int orientation,
                                            LPCSTR printer) {
  return ExportAfterRecovery([&] { return ExecPageSetup(margins, paper_name, orientation, printer); });
}

extern "C" int WINAPI KorvelExecWBPageSetupW(LPCWSTR margins, LPCWSTR paper_name, int orientation,
                                             LPCWSTR printer) {
  return ExportAfterRecovery([&] { return ExecPageSetup(margins, paper_name, orientation, printer); });
}
