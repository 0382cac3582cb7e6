#include "print_library/base/message_box.h"

#include "print_library/base/dialog_owner.h"
#include "print_library/base/library_module.h"
#include "platform/owners.h"

std::string CaptionFromModulePath(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string LibraryCaption() {
  char path[MAX_PATH + 1] = {0};
  DWORD n = GetModuleFileNameA(LibraryModule(), path, MAX_PATH);
  if (n == 0) return "Korvel";
  path[MAX_PATH] = 0;
  return CaptionFromModulePath(path);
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
  return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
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
