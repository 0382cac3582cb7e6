#include "print_library/base/unicode_functions.h"

#include "platform/system_functions.h"

namespace {

UnicodeFunctions BindUnicode() {
  UnicodeFunctions f;
  // Libraries the library imports from, so loaded already.
  BindSystemFunction("advapi32.dll", "RegQueryValueExW", &f.RegQueryValueExW);
  BindSystemFunction("advapi32.dll", "RegSetValueExW", &f.RegSetValueExW);
  BindSystemFunction("kernel32.dll", "GetProfileStringW", &f.GetProfileStringW);
  BindSystemFunction("kernel32.dll", "WriteProfileStringW", &f.WriteProfileStringW);
  BindSystemFunction("kernel32.dll", "FormatMessageW", &f.FormatMessageW);
  BindSystemFunction("kernel32.dll", "GetModuleFileNameW", &f.GetModuleFileNameW);
  BindSystemFunction("user32.dll", "MessageBoxW", &f.MessageBoxW);
  BindSystemFunction("user32.dll", "SendMessageTimeoutW", &f.SendMessageTimeoutW);
  BindSystemFunction("winspool.drv", "OpenPrinterW", &f.OpenPrinterW);
  BindSystemFunction("winspool.drv", "GetPrinterW", &f.GetPrinterW);
  BindSystemFunction("winspool.drv", "SetPrinterW", &f.SetPrinterW);
  BindSystemFunction("winspool.drv", "DocumentPropertiesW", &f.DocumentPropertiesW);
  BindSystemFunction("comdlg32.dll", "PageSetupDlgW", &f.PageSetupDlgW);
  return f;
}

SecurityFunctions BindSecurity() {
  SecurityFunctions f;
  BindSystemFunction("advapi32.dll", "OpenProcessToken", &f.OpenProcessToken);
  BindSystemFunction("advapi32.dll", "GetTokenInformation", &f.GetTokenInformation);
  BindSystemFunction("advapi32.dll", "ConvertSidToStringSidA", &f.ConvertSidToStringSidA);
  BindSystemFunction("advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorA",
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
