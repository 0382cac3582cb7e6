/*
 * Reads the browser's version from the registry into the shared BrowserVersion and reports
 * registry failures in message boxes. The check has to succeed before any code relies on
 * BrowserVersion, for example by passing it to the exact 5.5 test.
 */
#include "print_library/browser_version.h"

#include <cstring>

#include "platform/owners.h"
#include "print_library/frame/message_box.h"
#include "print_library/key_walk.h"
#include "print_library/korvel_state.h"
#include "print_library/text_numbers.h"

// Returns 0 once an error has been shown and 1 once BrowserVersion is set. A walk that reports
// success but yields no key keeps "6.0".
int CheckBrowserVersion() {
  std::string version = "6.0";
  LONG status = ERROR_SUCCESS;
  UniqueKey key = WalkFromSoftware(HKEY_LOCAL_MACHINE,
                                   {"Microsoft", "Internet Explorer", "Version Vector"}, &status);
  if (status != ERROR_SUCCESS) {
    ShowSystemErrorMessage(static_cast<DWORD>(status));
    return 0;
  }
  if (key) {
    RegistryData data;
    LONG query = ERROR_SUCCESS;
    const ValueRead read = QueryValueData(key.get(), "IE", &data, &query);
    if (read == ValueRead::Missing) {
      ShowSystemErrorMessage(static_cast<DWORD>(query));
      return 0;
    }
    // A value whose data cannot be fetched leaves "6.0" in place.
    if (read == ValueRead::Read) version = data.Text();
  }
  BrowserVersion = TextToDouble(version);
  return 1;
}

void ShowSystemErrorMessage(DWORD code) {
  LPSTR text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                           0x0400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // The system allocates this text with LocalAlloc, so the owner frees it on both ways out.
  UniqueLocal owner(static_cast<HLOCAL>(text));
  if (n == 0 || !text) {
    // The system has no text for this code: say which code it was.
    LibraryMessageBox("System error " + std::to_string(code) + ".", MB_OK);
    return;
  }
  LibraryMessageBox(std::string(text), MB_OK);
}

bool IsExactly55(double version) {
  // 5.5 has an exact binary form, so the byte comparison matches that value alone; 5.51 does not
  // pass.
  double five_five = 5.5;
  return std::memcmp(&version, &five_five, sizeof(double)) == 0;
}
