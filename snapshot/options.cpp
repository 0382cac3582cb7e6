// The run's options: the registry store under HKEY_LOCAL_MACHINE, the command
// line, and the options dialog.
#include <cstring>

#include "platform/registry_value.h"
#include "snapshot/globals.h"
#include "snapshot/options.h"
#include "snapshot/options_dialog.h"
#include "snapshot/run.h"

SnapshotFlags SnapshotOptions = {1, 1, 1};
PRINTDLGA PrinterChoice = {};
HINSTANCE ProgramInstance = nullptr;

const char* const kOptionsKey = "Software\\Ostrova Quenby\\Glimmo";

namespace {

const char* const kNoPrinterAvailable = "Nessuna stampante disponibile.";

// The print-dialog record has this size on the 32-bit platform.
static_assert(sizeof(void*) != 4 || sizeof(PRINTDLGA) == 66, "PRINTDLGA must be 66 bytes");

const char* OptionValueName(int i) {
  static const char* const names[3] = {"FitToPage", "Center", "EntireWindow"};
  return names[i];
}

int* OptionFlag(int i) {
  int* flags[3] = {&SnapshotOptions.FitToPage, &SnapshotOptions.Center,
                   &SnapshotOptions.EntireWindow};
  return flags[i];
}

const int kOptionBoxes[3] = {IDC_FIT_TO_PAGE, IDC_CENTER, IDC_ENTIRE_WINDOW};

// Field 1002 shows the chosen printer's device name.
void ShowPrinterName(HWND dialog) {
  BlockLock<const BYTE> names(PrinterChoice.hDevNames);
  if (!names) return;
  const DEVNAMES* dn = reinterpret_cast<const DEVNAMES*>(names.get());
  SetDlgItemTextA(dialog, IDC_PRINTER_NAME,
                  reinterpret_cast<const char*>(names.get() + dn->wDeviceOffset));
}

}  // namespace

LPCSTR CommandLineTail(LPCSTR command_line) {
  if (!command_line) return "";
  const char* p = command_line;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (static_cast<unsigned char>(*p) > 32) ++p;
  }
  while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
  return p;
}

int ReadRegistryText(LPCSTR key_path, LPCSTR value_name, char text[kRegistryTextSize]) {
  text[0] = 0;
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path ? key_path : "", 0, KEY_ALL_ACCESS, &raw) !=
      ERROR_SUCCESS)
    return 0;
  UniqueKey key(raw);
  HeapBytes data;
  DWORD type = 0;
  DWORD got = 0;
  const ValueRead read = QueryValueInto(key.get(), value_name ? value_name : "", data, &type, &got);
  key.reset();  // closed as soon as the value is read
  if (read != ValueRead::Read || type != REG_SZ) return 0;
  // The text ends at the first zero among the stored bytes, or after them; a
  // text longer than the buffer holds is cut after 255 characters.
  DWORD n = 0;
  while (n < got && data.get()[n] != 0 && n < kRegistryTextSize - 1) ++n;
  std::memcpy(text, data.get(), n);
  text[n] = 0;
  return 1;
}

int WriteRegistryText(LPCSTR key_path, LPCSTR value_name, LPCSTR text) {
  if (!text) text = "";
  HKEY raw = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path ? key_path : "", 0, nullptr,
                      REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &raw,
                      &disposition) != ERROR_SUCCESS)
    return 0;
  UniqueKey key(raw);
  LONG set = RegSetValueExA(key.get(), value_name, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(std::strlen(text) + 1));
  // The close's own result counts: the key is closed here, not by its owner.
  LONG closed = RegCloseKey(key.release());
  return set == ERROR_SUCCESS && closed == ERROR_SUCCESS ? 1 : 0;
}

void LoadSnapshotOptions() {
  for (int i = 0; i < 3; ++i) {
    char text[kRegistryTextSize];
    if (ReadRegistryText(kOptionsKey, OptionValueName(i), text))
      *OptionFlag(i) = std::strcmp(text, "1") == 0 ? 1 : 0;
  }
}

void RequestDefaultPrinter() {
  std::memset(&PrinterChoice, 0, sizeof PrinterChoice);
  PrinterChoice.lStructSize = sizeof(PRINTDLGA);
  PrinterChoice.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  PrintDlgA(&PrinterChoice);
}

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (int i = 0; i < 3; ++i)
      CheckDlgButton(dialog, kOptionBoxes[i], *OptionFlag(i) ? BST_CHECKED : BST_UNCHECKED);
    RequestDefaultPrinter();
    if (PrinterChoice.hDC) ShowPrinterName(dialog);
    else SetDlgItemTextA(dialog, IDC_PRINTER_NAME, kNoPrinterAvailable);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case IDOK:
      for (int i = 0; i < 3; ++i)
        *OptionFlag(i) = IsDlgButtonChecked(dialog, kOptionBoxes[i]) == BST_CHECKED ? 1 : 0;
      for (int i = 0; i < 3; ++i)
        WriteRegistryText(kOptionsKey, OptionValueName(i), *OptionFlag(i) ? "1" : "0");
      EndDialog(dialog, 1);
      return 1;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return 1;
    case IDC_PRINT_SETUP: {
      PrinterChoice.Flags = PD_PRINTSETUP | PD_RETURNDC;
      PrinterChoice.hwndOwner = dialog;
      // A confirmed setup puts a device context of the new choice in the
      // record; the one it replaces is given back. A cancelled one keeps it.
      UniqueDC earlier(PrinterChoice.hDC);
      PrintDlgA(&PrinterChoice);
      if (PrinterChoice.hDC == earlier.get()) earlier.release();
      if (PrinterChoice.hDC) ShowPrinterName(dialog);
      else MessageBeep(0xFFFFFFFF);
      return 1;
    }
    default:
      return 0;
  }
}
