#include "print_library/browser_version.h"

#include <cstring>
#include <vector>

#include "platform/owners.h"
#include "print_library/frame/message_box.h"
#include "print_library/key_walk.h"
#include "print_library/korvel_state.h"
#include "print_library/text_numbers.h"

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
    DWORD type = 0;
    DWORD size = 0;
    LONG query = RegQueryValueExA(key.get(), "IE", nullptr, &type, nullptr, &size);
    if (query != ERROR_SUCCESS) {
      ShowSystemErrorMessage(static_cast<DWORD>(query));
      return 0;
    }
    // The buffer starts out holding "6.0", which a failed read leaves in place.
    std::vector<char> data(static_cast<size_t>(size) + 4, 0);
    std::memcpy(data.data(), "6.0", 4);
    DWORD got = size;
    if (RegQueryValueExA(key.get(), "IE", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &got) == ERROR_SUCCESS) {
      if (got > size) got = size;
      const void* zero = std::memchr(data.data(), 0, got);
      version.assign(data.data(), zero ? static_cast<const char*>(zero) - data.data() : got);
    }
  }
  BrowserVersion = TextToDouble(version);
  return 1;
}

void ShowSystemErrorMessage(DWORD code) {
  LPSTR text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                           0x0400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  UniqueLocal owner(static_cast<HLOCAL>(text));
  if (n == 0 || !text) {
    // The system has no text for this code: say which code it was.
    LibraryMessageBox("System error " + std::to_string(code) + ".", MB_OK);
    return;
  }
  LibraryMessageBox(std::string(text), MB_OK);
}

bool IsExactly55(double version) {
  double five_five = 5.5;
  return std::memcmp(&version, &five_five, sizeof(double)) == 0;
}
