#include "platform/sim/control/system.h"

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/sim/control/core.h"
#include "platform/sim/control/memory.h"

namespace {

struct System {
  std::map<DWORD, std::string> texts;
  std::vector<DWORD> languages;
  std::string user = "tester";
  DWORD user_error = 0;
  std::function<void()> on_user_name;
  std::map<HMODULE, std::string> modules;
};

System& S() {
  static System s;
  return s;
}

void Fresh() {
  S() = System();
  S().texts[0] = "The operation completed successfully.\r\n";
  S().texts[2] = "The system cannot find the file specified.\r\n";
  S().texts[3] = "The system cannot find the path specified.\r\n";
  S().texts[5] = "Access is denied.\r\n";
  S().texts[8] = "Not enough storage is available to process this command.\r\n";
  S().texts[87] = "The parameter is incorrect.\r\n";
  S().texts[122] = "The data area passed to a system call is too small.\r\n";
  S().texts[1801] = "The printer name is invalid.\r\n";
  S().modules[nullptr] = "C:\\windows\\host.exe";
}

struct ResetHook {
  ResetHook() {
    Fresh();
    sim::RegisterReset(Fresh);
  }
} reset_hook;

// Copies a text into a caller's buffer of `size` bytes, cut to fit with its zero.
DWORD CopyCut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD n = static_cast<DWORD>(text.size());
  if (n >= size) n = size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

}  // namespace

void SetLastError(DWORD code) { sim::SetError(code); }
DWORD GetLastError(void) { return sim::GetError(); }

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPSTR buffer,
                     DWORD size, void* arguments) {
  (void)source;
  (void)arguments;
  std::ostringstream d;
  d << "flags=0x" << std::hex << flags << " code=" << std::dec << code << " lang=0x" << std::hex
    << language;
  if (sim::Enter("FormatMessageA", d.str())) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  S().languages.push_back(language);
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto it = S().texts.find(code);
  if (it == S().texts.end()) {
    sim::SetError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const std::string& text = it->second;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    HLOCAL block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, text.size() + 1);
    if (!block) return 0;
    std::memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPSTR*>(buffer) = static_cast<LPSTR>(block);
    return static_cast<DWORD>(text.size());
  }
  if (size <= text.size()) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return CopyCut(text, buffer, size);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (sim::Enter("GetUserNameA", size ? std::to_string(*size) : "(null)")) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (S().on_user_name) S().on_user_name();
  if (S().user_error) {
    sim::SetError(S().user_error);
    return FALSE;
  }
  if (!size) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD needed = static_cast<DWORD>(S().user.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, S().user.c_str(), needed);
  *size = needed;
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (sim::Enter("GetModuleFileNameA")) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto it = S().modules.find(module);
  if (it == S().modules.end()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // As on Windows: a path that does not fit is cut and the size returned.
  const std::string& path = it->second;
  if (!buffer || size == 0) return 0;
  if (path.size() >= size) {
    CopyCut(path, buffer, size);
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return CopyCut(path, buffer, size);
}

namespace sim {
namespace sys {
void SetMessageText(DWORD code, const std::string& text) { S().texts[code] = text; }
const std::vector<DWORD>& MessageLanguages() { return S().languages; }
void SetUserName(const std::string& name) { S().user = name; }
std::string CurrentUserName() { return S().user; }
void FailUserName(DWORD error) { S().user_error = error; }
void OnUserName(std::function<void()> hook) { S().on_user_name = std::move(hook); }
HMODULE NewModule(const std::string& path) {
  HMODULE m = static_cast<HMODULE>(sim::NewHandle());
  S().modules[m] = path;
  return m;
}
}  // namespace sys
}  // namespace sim
