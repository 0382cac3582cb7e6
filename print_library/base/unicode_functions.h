// The platform's Unicode functions the library calls, found by name when
// first asked for (platform/system_functions.h says why none is imported).
// On the NT family the library takes them, so that a user's texts in any
// script pass whole; on the 95/98 family, whose registry, profile and spooler
// are ANSI and whose Unicode functions are stubs, it keeps to the ANSI ones.
#pragma once

#include "platform/win.h"

struct UnicodeFunctions {
  decltype(&::RegQueryValueExW) RegQueryValueExW = nullptr;
  decltype(&::RegSetValueExW) RegSetValueExW = nullptr;
  decltype(&::GetProfileStringW) GetProfileStringW = nullptr;
  decltype(&::WriteProfileStringW) WriteProfileStringW = nullptr;
  decltype(&::FormatMessageW) FormatMessageW = nullptr;
  decltype(&::GetModuleFileNameW) GetModuleFileNameW = nullptr;
  decltype(&::MessageBoxW) MessageBoxW = nullptr;
  decltype(&::SendMessageTimeoutW) SendMessageTimeoutW = nullptr;
  decltype(&::OpenPrinterW) OpenPrinterW = nullptr;
  decltype(&::GetPrinterW) GetPrinterW = nullptr;
  decltype(&::SetPrinterW) SetPrinterW = nullptr;
  decltype(&::DocumentPropertiesW) DocumentPropertiesW = nullptr;
  decltype(&::PageSetupDlgW) PageSetupDlgW = nullptr;
};

// The functions found, each null where the system lacks it; null on the
// 95/98 family.
const UnicodeFunctions* Unicode();

// The security functions of the NT family that name the user (Windows 2000
// and later have them all; NT 4.0 lacks the two conversions; the 95/98
// family has them only as stubs that fail): each null where the system lacks it.
struct SecurityFunctions {
  decltype(&::OpenProcessToken) OpenProcessToken = nullptr;
  decltype(&::GetTokenInformation) GetTokenInformation = nullptr;
  decltype(&::ConvertSidToStringSidA) ConvertSidToStringSidA = nullptr;
  decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorA)
      ConvertStringSecurityDescriptorToSecurityDescriptorA = nullptr;
};
const SecurityFunctions& Security();

// Forgets what was found, for a new process state (the library's load, and
// the tests' machines).
void ForgetSystemFunctions();
