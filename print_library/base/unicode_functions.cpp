#include "print_library/base/unicode_functions.h"

#include "platform/system_functions.h"

namespace {

template <typename Fn>
void Bind(const char* library, const char* name, Fn* slot) {
  *slot = SystemFunction<Fn>(library, name);
}

UnicodeFunctions BindUnicode() {
  UnicodeFunctions f;
  // Libraries the library imports from, so loaded already.
  Bind("advapi32.dll", "RegQueryValueExW", &f.RegQueryValueExW);
  Bind("advapi32.dll", "RegSetValueExW", &f.RegSetValueExW);
  Bind("kernel32.dll", "GetProfileStringW", &f.GetProfileStringW);
  Bind("kernel32.dll", "WriteProfileStringW", &f.WriteProfileStringW);
  Bind("kernel32.dll", "FormatMessageW", &f.FormatMessageW);
  Bind("kernel32.dll", "GetModuleFileNameW", &f.GetModuleFileNameW);
  Bind("user32.dll", "MessageBoxW", &f.MessageBoxW);
  Bind("user32.dll", "SendMessageTimeoutW", &f.SendMessageTimeoutW);
  Bind("winspool.drv", "OpenPrinterW", &f.OpenPrinterW);
  Bind("winspool.drv", "GetPrinterW", &f.GetPrinterW);
  Bind("winspool.drv", "SetPrinterW", &f.SetPrinterW);
  Bind("winspool.drv", "DocumentPropertiesW", &f.DocumentPropertiesW);
  Bind("comdlg32.dll", "PageSetupDlgW", &f.PageSetupDlgW);
  return f;
}

SecurityFunctions BindSecurity() {
  SecurityFunctions f;
  Bind("advapi32.dll", "OpenProcessToken", &f.OpenProcessToken);
  Bind("advapi32.dll", "GetTokenInformation", &f.GetTokenInformation);
  Bind("advapi32.dll", "ConvertSidToStringSidA", &f.ConvertSidToStringSidA);
  Bind("advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorA",
       &f.ConvertStringSecurityDescriptorToSecurityDescriptorA);
  return f;
}

// Found once a process (and again after the process state is reset, for the
// simulated systems of the tests), the family with them: every value of a
// request is then read and written in one form.
struct Found {
  bool bound = false;
  bool unicode_system = false;
  UnicodeFunctions unicode;
  SecurityFunctions security;
};

Found& Store() {
  static Found found;
  return found;
}

const Found& Bound() {
  Found& found = Store();
  if (!found.bound) {
    found.unicode_system = UnicodeSystem();
    found.unicode = BindUnicode();
    found.security = BindSecurity();
    found.bound = true;
  }
  return found;
}

}  // namespace

const UnicodeFunctions* Unicode() {
  const Found& found = Bound();
  return found.unicode_system ? &found.unicode : nullptr;
}

const SecurityFunctions& Security() { return Bound().security; }

void ForgetSystemFunctions() { Store() = Found(); }
