#include "print_library/exports/query_exports.h"


#include "print_library/exports/export_texts.h"
#include "print_library/settings/browser_version.h"
#include "platform/owners.h"
#include "print_library/settings/process_state.h"
#include "print_library/settings/page_setup_store.h"
#include "print_library/settings/paper_sizes.h"
#include "print_library/printers/printers.h"
#include "print_library/request/recovery.h"
#include "print_library/settings/setting_units.h"
#include "print_library/settings/text_numbers.h"

namespace {

struct ScreenDpi {
  int x;
  int y;
};

ScreenDpi ReadScreenDpi() {
  ScreenDpi dpi{0, 0};
  UniqueWindowDC screen = ScreenDC();
  if (!screen) return dpi;
  dpi.x = GetDeviceCaps(screen.get(), LOGPIXELSX);
  dpi.y = GetDeviceCaps(screen.get(), LOGPIXELSY);
  return dpi;
}

// Device-mode members that the queries read.
struct PrinterDefaults {
  int32_t orientation;
  int32_t paper_code;
  int32_t copies;
};

// The printer's device mode as the user's programs see it (the user's own
// defaults where there are any); false when the printer gives none. The
// open is not tested: a printer that cannot be opened gives no device mode.
bool ReadPrinterDefaults(const std::string& name, PrinterDefaults* out) {
  UniquePrinter printer = OpenPrinterByName(name);
  const DeviceMode dm = GetPrinterDeviceMode(name, printer.get());
  if (!dm) return false;
  // A member the driver's device mode does not hold is not read: it is unset.
  auto member = [&](const DevModeOffset& m) -> int32_t {
    short value = 0;
    return dm.Member(m, &value) ? value : 0;
  };
  out->orientation = member(kOrientationMember);
  out->paper_code = member(kPaperSizeMember);
  out->copies = member(kCopiesMember);
  return true;
}

// The printer's name: 1 and `name` set, or 0 with `name` untouched (the
// version check failed).
int QueryPrinterName(std::string* name) {
  if (!CheckBrowserVersion()) return 0;
  if (RememberedPrinterName.empty()) {
    // Either source may leave it empty; the next call then tries again.
    if (!IsExactly55(BrowserVersion)) {
      ReadDefaultPrinter(&RememberedPrinterName);
    } else {
      RememberedPrinterName = ReadPageSetupValue("printer");
    }
  }
  *name = RememberedPrinterName;
  return 1;
}

// The printer name as the queries ask for it themselves: empty when the
// version check fails.
std::string PrinterNameForQuery() {
  std::string name;
  QueryPrinterName(&name);
  return name;
}

// A device setting as the next request finds it: on exactly 5.5 the browser's
// page-setup value `value_name`, else the printer's device-mode `member`
// (`printer_name` gives the printer, asked only then). False when the
// printer gives no device mode.
template <typename PrinterName>
bool ReadDeviceSetting(PrinterName printer_name, const char* value_name,
                       int32_t PrinterDefaults::*member, int32_t* out) {
  if (IsExactly55(BrowserVersion)) {
    *out = TextToInt(ReadPageSetupValue(value_name));
    return true;
  }
  PrinterDefaults d{};
  if (!ReadPrinterDefaults(printer_name(), &d)) return false;
  *out = d.*member;
  return true;
}

int GetMargins(int unit, std::string* text) {
  ScreenDpi dpi = ReadScreenDpi();
  // All four zero leaves them unset, so the next call reads them again.
  if (!AnyMarginSet(RememberedMargins)) RememberedMargins = ReadPageSetupMargins();
  *text = FormatMargins(RememberedMargins, unit, dpi.x, dpi.y);
  return 1;
}

int GetOrientation() {
  if (!CheckBrowserVersion()) return 0;
  DeviceSettings& s = RememberedDeviceSettings;
  if (s.orientation == 0 && !ReadDeviceSetting(PrinterNameForQuery, "orientation",
                                                &PrinterDefaults::orientation, &s.orientation))
    return 0;
  return s.orientation;
}

int GetPaperSize(int unit, std::string* text) {
  if (!CheckBrowserVersion()) return 0;
  std::string printer = PrinterNameForQuery();
  ScreenDpi dpi = ReadScreenDpi();
  DeviceSettings& s = RememberedDeviceSettings;
  if (s.paper_width == 0 && s.paper_height == 0) {
    int32_t code = 0;
    if (!ReadDeviceSetting([&] { return printer; }, "paper_size", &PrinterDefaults::paper_code,
                           &code))
      return 0;
    s.paper_code = code;
    if (const PaperSize* paper = FindPaperSize(code)) {
      if (GetOrientation() == 1) {
        s.paper_width = paper->width;
        s.paper_height = paper->height;
      } else {
        s.paper_width = paper->height;
        s.paper_height = paper->width;
      }
    }
  }
  *text = FormatPaperSize(s.paper_width, s.paper_height, unit, dpi.x, dpi.y);
  return 1;
}

int GetPaperName(std::string* text) {
  DeviceSettings& s = RememberedDeviceSettings;
  if (s.paper_code == 0) {
    if (!CheckBrowserVersion()) return 0;
    if (!ReadDeviceSetting(PrinterNameForQuery, "paper_size", &PrinterDefaults::paper_code,
                           &s.paper_code))
      return 0;
  }
  *text = PaperNameFromCode(s.paper_code);
  return 1;
}

int GetCopies() {
  DeviceSettings& s = RememberedDeviceSettings;
  if (s.copies == 0) {
    PrinterDefaults d{};
    if (!ReadPrinterDefaults(PrinterNameForQuery(), &d)) return 0;
    s.copies = d.copies;
  }
  return s.copies;
}

// A query that gives a text: the text copied into the caller's buffer on
// success, the buffer untouched on failure.
template <typename Buffer, typename Query>
int TextQuery(Buffer buffer, Query query) {
  return ExportAfterRecovery([&] {
    std::string text;
    if (!query(&text)) return 0;
    CopyResult(buffer, text);
    return 1;
  });
}

}  // namespace

extern "C" {

int WINAPI KorvelGetMargins(int unit, LPSTR buffer) {
  return TextQuery(buffer, [&](std::string* t) { return GetMargins(unit, t); });
}

int WINAPI KorvelGetMarginsW(int unit, LPWSTR buffer) {
  return TextQuery(buffer, [&](std::string* t) { return GetMargins(unit, t); });
}

int WINAPI KorvelGetPaperSize(int unit, LPSTR buffer) {
  return TextQuery(buffer, [&](std::string* t) { return GetPaperSize(unit, t); });
}

int WINAPI KorvelGetPaperSizeW(int unit, LPWSTR buffer) {
  return TextQuery(buffer, [&](std::string* t) { return GetPaperSize(unit, t); });
}

int WINAPI KorvelGetPaperName(LPSTR buffer) { return TextQuery(buffer, GetPaperName); }

int WINAPI KorvelGetPaperNameW(LPWSTR buffer) { return TextQuery(buffer, GetPaperName); }

int WINAPI KorvelGetOrientation(void) {
  return ExportAfterRecovery([] { return GetOrientation(); });
}

int WINAPI KorvelGetCopies(void) {
  return ExportAfterRecovery([] { return GetCopies(); });
}

int WINAPI KorvelGetPrinterName(LPSTR buffer) { return TextQuery(buffer, QueryPrinterName); }

int WINAPI KorvelGetPrinterNameW(LPWSTR buffer) { return TextQuery(buffer, QueryPrinterName); }

}  // extern "C"
