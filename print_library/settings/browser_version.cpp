#include "print_library/settings/browser_version.h"

#include <cstring>

#include "platform/owners.h"
#include "print_library/base/message_box.h"
#include "print_library/settings/key_walk.h"
#include "print_library/settings/process_state.h"
#include "print_library/settings/text_numbers.h"

int CheckBrowserVersion() {
  std::string version = "6.0";
  LONG status = ERROR_SUCCESS;
  // Read only: a user who may print need not be allowed to write the
  // machine's part of the registry, and the check creates nothing there.
  UniqueKey key = OpenFromSoftware(HKEY_LOCAL_MACHINE, {"Microsoft", "Internet Explorer", "Version Vector"},
                                   KEY_QUERY_VALUE, &status);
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

bool IsExactly55(double version) {
  double five_five = 5.5;
  return std::memcmp(&version, &five_five, sizeof(double)) == 0;
}
