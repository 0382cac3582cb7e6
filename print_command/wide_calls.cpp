#include "print_command/wide_calls.h"

#include "platform/owners.h"
#include "platform/system_functions.h"
#include "platform/utf.h"
#include "print_command/command_line.h"

namespace {

WideFunctions BindAll() {
  WideFunctions w;
  // Libraries this program imports from, so loaded already.
  BindSystemFunction("kernel32.dll", "GetCommandLineW", &w.GetCommandLineW);
  BindSystemFunction("kernel32.dll", "GetModuleFileNameW", &w.GetModuleFileNameW);
  BindSystemFunction("kernel32.dll", "LoadLibraryW", &w.LoadLibraryW);
  BindSystemFunction("kernel32.dll", "GetFileAttributesW", &w.GetFileAttributesW);
  BindSystemFunction("kernel32.dll", "CreateFileW", &w.CreateFileW);
  BindSystemFunction("kernel32.dll", "GetFullPathNameW", &w.GetFullPathNameW);
  BindSystemFunction("kernel32.dll", "GetProfileStringW", &w.GetProfileStringW);
  BindSystemFunction("kernel32.dll", "FormatMessageW", &w.FormatMessageW);
  BindSystemFunction("kernel32.dll", "WriteConsoleW", &w.WriteConsoleW);
  BindSystemFunction("user32.dll", "SendMessageTimeoutW", &w.SendMessageTimeoutW);
  BindSystemFunction("winspool.drv", "EnumPrintersW", &w.EnumPrintersW);
  BindSystemFunction("winspool.drv", "OpenPrinterW", &w.OpenPrinterW);
  BindSystemFunction("winspool.drv", "GetPrinterW", &w.GetPrinterW);
  BindSystemFunction("winspool.drv", "SetPrinterW", &w.SetPrinterW);
  BindSystemFunction("winspool.drv", "DeviceCapabilitiesW", &w.DeviceCapabilitiesW);
  return w;
}

}  // namespace

const WideFunctions& Wide() {
  static const WideFunctions functions = BindAll();
  return functions;
}

bool WideUnimplemented() { return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  const WideFunctions& w = Wide();
  const LPWSTR line = w.GetCommandLineW ? w.GetCommandLineW() : nullptr;
  if (line && *line) {
    std::vector<std::string> words = SplitCommandLine(Utf8FromUtf16(line));
    words.erase(words.begin());
    return words;
  }
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(Utf8FromCodePage(argv[i]));
  return words;
}

std::string ProgramPath() {
  const WideFunctions& w = Wide();
  if (w.GetModuleFileNameW) {
    std::vector<WCHAR> path(MAX_PATH + 1);
    for (;;) {
      SetLastError(0);
      const DWORD n = w.GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) {
        if (WideUnimplemented()) break;
        return std::string();
      }
      if (n < path.size() - 1) return Utf8FromUtf16(path.data(), n);
      path.resize(path.size() * 2);  // cut off: try a larger buffer
    }
  }
  std::vector<char> path(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size() - 1) return Utf8FromCodePage(std::string(path.data(), n));
    path.resize(path.size() * 2);
  }
}

HMODULE LoadLibraryUtf8(const std::string& path) {
  const WideFunctions& w = Wide();
  if (w.LoadLibraryW) {
    SetLastError(0);
    const HMODULE module = w.LoadLibraryW(Utf16FromUtf8(path).c_str());
    if (module || !WideUnimplemented()) return module;
  }
  return LoadLibraryA(CodePageFromUtf8(path).c_str());
}

DWORD FileAttributesUtf8(const std::string& path) {
  const WideFunctions& w = Wide();
  if (w.GetFileAttributesW) {
    SetLastError(0);
    const DWORD attributes = w.GetFileAttributesW(Utf16FromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES || !WideUnimplemented()) return attributes;
  }
  return GetFileAttributesA(CodePageFromUtf8(path).c_str());
}

HANDLE OpenForReadingUtf8(const std::string& path) {
  const WideFunctions& w = Wide();
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (w.CreateFileW) {
    SetLastError(0);
    const HANDLE file = w.CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || !WideUnimplemented()) return file;
  }
  return CreateFileA(CodePageFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string FullPathUtf8(const std::string& path) {
  const WideFunctions& w = Wide();
  if (w.GetFullPathNameW) {
    const WideText wide = Utf16FromUtf8(path);
    SetLastError(0);
    const DWORD needed = w.GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed != 0) {
      std::vector<WCHAR> full(needed + 1);
      const DWORD n = w.GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      return n == 0 || n >= full.size() ? path : Utf8FromUtf16(full.data(), n);
    }
    if (!WideUnimplemented()) return path;
  }
  const std::string ansi = CodePageFromUtf8(path);
  const DWORD needed = GetFullPathNameA(ansi.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<char> full(needed + 1);
  const DWORD n = GetFullPathNameA(ansi.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return n == 0 || n >= full.size() ? path : Utf8FromCodePage(std::string(full.data(), n));
}

std::string ProfileStringUtf8(const char* section, const char* key) {
  const WideFunctions& w = Wide();
  if (w.GetProfileStringW) {
    std::vector<WCHAR> value(1024, 0);
    SetLastError(0);
    const DWORD n = w.GetProfileStringW(Utf16FromUtf8(section).c_str(), Utf16FromUtf8(key).c_str(), L"", value.data(),
                                        static_cast<DWORD>(value.size()));
    if (n != 0 || !WideUnimplemented()) return Utf8FromUtf16(value.data(), n < value.size() ? n : 0);
  }
  std::vector<char> value(1024, '\0');
  const DWORD n = GetProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()));
  return Utf8FromCodePage(std::string(value.data(), n < value.size() ? n : 0));
}

std::string SystemTextUtf8(DWORD code) {
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  std::string out;
  bool done = false;
  const WideFunctions& w = Wide();
  if (w.FormatMessageW) {
    WCHAR* text = nullptr;
    SetLastError(0);
    const DWORD n = w.FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    UniqueLocal owner(static_cast<HLOCAL>(text));
    if (n != 0 && text) out = Utf8FromUtf16(text, n);
    done = n != 0 || !WideUnimplemented();
  }
  if (!done) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(flags, nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    UniqueLocal owner(static_cast<HLOCAL>(text));
    if (n != 0 && text) out = Utf8FromCodePage(std::string(text, n));
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string WindowTextUtf8(HWND window, UINT timeout_ms) {
  const WideFunctions& w = Wide();
  const UINT flags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  if (w.SendMessageTimeoutW) {
    std::vector<WCHAR> text(4096, 0);
    DWORD_PTR copied = 0;
    SetLastError(0);
    if (w.SendMessageTimeoutW(window, WM_GETTEXT, text.size() - 1, reinterpret_cast<LPARAM>(text.data()), flags,
                              timeout_ms, &copied))
      return Utf8FromUtf16(text.data());
    if (!WideUnimplemented()) return std::string();
  }
  std::vector<char> text(4096, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size() - 1, reinterpret_cast<LPARAM>(text.data()), flags,
                           timeout_ms, &copied))
    return std::string();
  return Utf8FromCodePage(text.data());
}

void WriteOutput(DWORD which, FILE* stream, const std::string& utf8) {
  if (utf8.empty()) return;
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const WideText wide = Utf16FromUtf8(utf8);
    const WideFunctions& w = Wide();
    if (w.WriteConsoleW) {
      // In pieces: older consoles take a bounded write.
      constexpr size_t kPiece = 8192;
      size_t start = 0;
      SetLastError(0);
      while (start < wide.size()) {
        const DWORD count = static_cast<DWORD>(wide.size() - start < kPiece ? wide.size() - start : kPiece);
        DWORD done = 0;
        if (!w.WriteConsoleW(handle, wide.data() + start, count, &done, nullptr)) break;
        start += count;
      }
      // All written, or a console that takes no more: nothing else to try.
      if (start >= wide.size() || start != 0 || !WideUnimplemented()) return;
    }
    // 95/98: the console's own code page.
    const std::string bytes = CodePageFromUtf8(utf8, GetConsoleOutputCP());
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}
