#include "print_library/base/message_box.h"

#include <vector>

#include "platform/code_page.h"
#include "platform/owners.h"
#include "platform/utf.h"
#include "print_library/base/dialog_owner.h"
#include "print_library/base/library_module.h"
#include "print_library/base/unicode_functions.h"

std::string CaptionFromModulePath(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

namespace {

// The library's file, however long its path and whatever its script.
std::string LibraryPath() {
  const UnicodeFunctions* w = Unicode();
  if (w && w->GetModuleFileNameW) {
    for (DWORD size = MAX_PATH + 1; size <= 32768 + 1; size *= 4) {
      std::vector<WCHAR> path(size, 0);
      const DWORD n = w->GetModuleFileNameW(LibraryModule(), path.data(), size);
      if (n == 0) break;
      // A path that fills the buffer may have been cut: ask again, larger.
      if (n < size - 1) return Utf8FromUtf16(path.data(), n);
    }
  }
  char path[MAX_PATH + 1] = {0};
  DWORD n = GetModuleFileNameA(LibraryModule(), path, MAX_PATH);
  if (n == 0) return std::string();
  path[MAX_PATH] = 0;
  return Utf8FromCodePage(path);
}

}  // namespace

std::string LibraryCaption() {
  const std::string path = LibraryPath();
  return path.empty() ? "Korvel" : CaptionFromModulePath(path);
}

int LibraryMessageBox(const std::string& text, UINT type) {
  // A plain OK (or OK/Cancel) box without an icon gets the exclamation icon.
  const UINT kIconMask = 0xF0;
  const UINT kButtonMask = 0x0F;
  if ((type & kIconMask) == 0 &&
      ((type & kButtonMask) == MB_OK || (type & kButtonMask) == MB_OKCANCEL))
    type |= MB_ICONEXCLAMATION;
  const HWND owner = ChooseDialogOwner();
  const std::string caption = LibraryCaption();
  OwnerTopLevelDisabled top_level(owner);
  const UnicodeFunctions* w = Unicode();
  if (w && w->MessageBoxW)
    return w->MessageBoxW(owner, Utf16FromUtf8(text).c_str(), Utf16FromUtf8(caption).c_str(), type);
  return MessageBoxA(owner, CodePageFromUtf8(text).c_str(), CodePageFromUtf8(caption).c_str(), type);
}

namespace {

// The system's text for a code in the user's default language, or false.
bool SystemText(DWORD code, std::string* text) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  const UnicodeFunctions* w = Unicode();
  if (w && w->FormatMessageW) {
    LPWSTR wide = nullptr;
    const DWORD n = w->FormatMessageW(flags, nullptr, code, 0x0400, reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
    UniqueLocal owner(static_cast<HLOCAL>(wide));
    if (n == 0 || !wide) return false;
    *text = Utf8FromUtf16(wide);
    return true;
  }
  LPSTR ansi = nullptr;
  const DWORD n = FormatMessageA(flags, nullptr, code, 0x0400, reinterpret_cast<LPSTR>(&ansi), 0, nullptr);
  UniqueLocal owner(static_cast<HLOCAL>(ansi));
  if (n == 0 || !ansi) return false;
  *text = Utf8FromCodePage(ansi);
  return true;
}

}  // namespace

void ShowSystemErrorMessage(DWORD code) {
  std::string text;
  if (!SystemText(code, &text)) {
    // The system has no text for this code: say which code it was.
    LibraryMessageBox("System error " + std::to_string(code) + ".", MB_OK);
    return;
  }
  LibraryMessageBox(text, MB_OK);
}
