/*
 * Answers the Win32 calls for message texts, the user's name, module paths and the system's
 * version from one block of state, which the functions in sim::sys let a test change. The ANSI and
 * wide forms share a template and differ in the conversion or the name handed to it. A wide call
 * passes WideStub first, so outside the NT family it fails before it touches that state. The
 * shared bodies then let sim::Enter decide whether the call fails at once, and only afterwards
 * check arguments and copy. The last error and the user's name are kept elsewhere in the
 * simulation and only reached from here.
 */
#include "platform/sim/control/system.h"

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "platform/sim/control/core.h"
#include "platform/sim/control/memory.h"
#include "platform/sim/control/security.h"

namespace {

struct System {
  std::map<DWORD, std::string> texts;
  std::vector<DWORD> languages;
  // Zero means no forced failure; another value becomes the last error of both GetUserName forms.
  DWORD user_error = 0;
  std::function<void()> on_user_name;
  std::map<HMODULE, std::u16string> modules;
  DWORD platform = VER_PLATFORM_WIN32_NT;
  DWORD major = 5, minor = 1, build = 2600;
};

// A static inside the function is built on first use, so reset_hook below and initializers in
// other files find it constructed whatever the order of start-up.
System& S() {
  static System s;
  return s;
}

// Assigning a new System also drops the recorded languages, the user-name hook, a forced error and
// modules added by a test. The null module stands for the host program, so GetModuleFileName with
// a null handle finds a path.
void Fresh() {
  S() = System();
  S().texts[0] = "The operation completed successfully.\r\n";
  S().texts[2] = "The system cannot find the file specified.\r\n";
  S().texts[3] = "The system cannot find the path specified.\r\n";
  S().texts[5] = "Access is denied.\r\n";
  S().texts[8] = "Not enough storage is available to process this command.\r\n";
  S().texts[87] = "The parameter is incorrect.\r\n";
  S().texts[120] = "This function is not supported on this system.\r\n";
  S().texts[122] = "The data area passed to a system call is too small.\r\n";
  S().texts[1801] = "The printer name is invalid.\r\n";
  S().modules[nullptr] = u"C:\\windows\\host.exe";
}

// Fills the state once during static initialization, as the registered function serves only later
// resets.
struct ResetHook {
  ResetHook() {
    Fresh();
    sim::RegisterReset(Fresh);
  }
} reset_hook;

// Copies a text into a caller's buffer of `size` characters, cut to fit with its zero.
template <typename Char>
DWORD CopyCut(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD n = static_cast<DWORD>(text.size());
  // One place is kept for the zero: a text of 6 characters in a buffer of 4 gives n = 3, with the
  // zero at index 3. The count returned leaves the zero out.
  if (n >= size) n = size - 1;
  std::memcpy(buffer, text.data(), n * sizeof(Char));
  buffer[n] = 0;
  return n;
}

// The common body of FormatMessageA and W: the system's text of a code, in
// a buffer of the caller's or in a local block of its own.
template <typename Char>
DWORD Format(const char* name, DWORD flags, DWORD code, DWORD language, Char* buffer, DWORD size,
             std::basic_string<Char> (*convert)(const std::string&)) {
  std::ostringstream d;
  d << "flags=0x" << std::hex << flags << " code=" << std::dec << code << " lang=0x" << std::hex
    << language;
  if (sim::Enter(name, d.str())) {
    sim::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Recorded before the flags and the code are checked, so a request refused for either still
  // shows in MessageLanguages, while one stopped by Enter does not. The language has no influence
  // on the text chosen.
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
  const std::basic_string<Char> text = convert(it->second);
  // Here `buffer` is the address of the caller's pointer, and `size` is not consulted.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      sim::SetError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The block has room for the zero, but the count returned excludes it. The caller owns the
    // block from here on.
    HLOCAL block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, (text.size() + 1) * sizeof(Char));
    if (!block) return 0;
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(Char));
    *reinterpret_cast<Char**>(buffer) = static_cast<Char*>(block);
    return static_cast<DWORD>(text.size());
  }
  // Equality fails too, because the zero needs a place: "Access is denied." with its line end is
  // 19 characters, so a size of 19 is refused and 20 succeeds, returning 19.
  if (size <= text.size()) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return CopyCut(text, buffer, size);
}

std::string AsIs(const std::string& s) { return s; }

template <typename Char>
BOOL UserName(const char* name, Char* buffer, LPDWORD size, const std::basic_string<Char>& user) {
  if (sim::Enter(name, size ? std::to_string(*size) : "(null)")) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The hook runs before user_error is read, so a hook that calls FailUserName decides the outcome
  // of this very call.
  if (S().on_user_name) S().on_user_name();
  if (S().user_error) {
    sim::SetError(S().user_error);
    return FALSE;
  }
  if (!size) {
    sim::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Counts the zero: a name of 3 characters needs 4. The value goes back through `size` on success
  // and when the buffer is short, so a caller can ask with a null buffer, allocate and call again.
  DWORD needed = static_cast<DWORD>(user.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, user.c_str(), needed * sizeof(Char));
  *size = needed;
  return TRUE;
}

template <typename Char>
DWORD ModuleFileName(const char* name, HMODULE module, Char* buffer, DWORD size,
                     std::basic_string<Char> (*convert)(const std::u16string&)) {
  if (sim::Enter(name)) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto it = S().modules.find(module);
  if (it == S().modules.end()) {
    sim::SetError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // As on Windows: a path that does not fit is cut and the size returned.
  const std::basic_string<Char> path = convert(it->second);
  if (!buffer || size == 0) return 0;
  // The host's path has 19 characters. A size of 19 stores 18 and the zero and returns 19; a size
  // of 20 stores all of it and also returns 19. A caller detects the cut by comparing the result
  // with the size it passed.
  if (path.size() >= size) {
    CopyCut(path, buffer, size);
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return CopyCut(path, buffer, size);
}

std::u16string Same(const std::u16string& s) { return s; }

}  // namespace

void SetLastError(DWORD code) { sim::SetError(code); }
DWORD GetLastError(void) { return sim::GetError(); }

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPSTR buffer,
                     DWORD size, void* arguments) {
  (void)source;
  (void)arguments;
  return Format<char>("FormatMessageA", flags, code, language, buffer, size, AsIs);
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD code, DWORD language, LPWSTR buffer,
                     DWORD size, void* arguments) {
  (void)source;
  (void)arguments;
  if (sim::sys::WideStub("FormatMessageW")) return 0;
  return Format<WCHAR>("FormatMessageW", flags, code, language, buffer, size, sim::text::FromAnsi);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  return UserName<char>("GetUserNameA", buffer, size, sim::users::CurrentName());
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (sim::sys::WideStub("GetUserNameW")) return FALSE;
  return UserName<WCHAR>("GetUserNameW", buffer, size, sim::users::CurrentNameW());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  return ModuleFileName<char>("GetModuleFileNameA", module, buffer, size, sim::text::ToAnsi);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (sim::sys::WideStub("GetModuleFileNameW")) return 0;
  return ModuleFileName<WCHAR>("GetModuleFileNameW", module, buffer, size, Same);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (sim::Enter("GetVersionExA")) return FALSE;
  // The caller must fill in the size member before the call. A larger structure is accepted, but
  // only the members of this one are written.
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    sim::SetError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = S().major;
  info->dwMinorVersion = S().minor;
  info->dwBuildNumber = S().build;
  info->dwPlatformId = S().platform;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

namespace sim {
namespace sys {
// Texts are held as ANSI bytes; FormatMessageW converts them at each call, through the code page
// in force then.
void SetMessageText(DWORD code, const std::string& text) { S().texts[code] = text; }
const std::vector<DWORD>& MessageLanguages() { return S().languages; }
void SetUserName(const sim::text::Text& name) { sim::users::RenameCurrent(name); }
std::string CurrentUserName() { return sim::users::CurrentName(); }
void FailUserName(DWORD error) { S().user_error = error; }
void OnUserName(std::function<void()> hook) { S().on_user_name = std::move(hook); }
HMODULE NewModule(const sim::text::Text& path) {
  HMODULE m = static_cast<HMODULE>(sim::NewHandle());
  S().modules[m] = path.wide();
  return m;
}
// The platform chosen here also decides whether the wide functions work, through WideStub.
void SetVersion(DWORD platform_id, DWORD major, DWORD minor, DWORD build) {
  S().platform = platform_id;
  S().major = major;
  S().minor = minor;
  S().build = build;
}
DWORD PlatformId() { return S().platform; }
DWORD MajorVersion() { return S().major; }
DWORD MinorVersion() { return S().minor; }
DWORD BuildNumber() { return S().build; }
// On the NT family it returns without calling Enter, because the wide function's own body does
// that. Elsewhere it reports the call itself and ignores Enter's answer, since the call fails
// either way. A caller must return its failure value at once when this gives true.
bool WideStub(const char* function) {
  if (S().platform == VER_PLATFORM_WIN32_NT) return false;
  sim::Enter(function, "a stub on this system");
  sim::SetError(ERROR_CALL_NOT_IMPLEMENTED);
  return true;
}
}  // namespace sys
}  // namespace sim
