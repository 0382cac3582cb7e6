// System services as the suite relies on them: the system's texts for the
// error codes the library shows, and the shell's results for opening files.
#include <cstring>
#include <string>

#include "tests/contract/contract.h"

namespace {

// The system's text as the library asks for it: allocated by the system, in
// the user's default language, inserts not ignored.
std::string SystemText(DWORD code, DWORD* count, DWORD* error) {
  LPSTR text = nullptr;
  SetLastError(contract::kMarker);
  *count = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0x0400,
                          reinterpret_cast<LPSTR>(&text), 0, nullptr);
  *error = GetLastError();
  std::string out = text ? text : "";
  if (text) LocalFree(text);
  return out;
}

INT_PTR Open(const std::string& path) {
  return reinterpret_cast<INT_PTR>(
      ShellExecuteA(GetDesktopWindow(), "Open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace

CONTRACT(format_message_gives_the_texts_of_the_codes_the_library_shows) {
  struct Case {
    DWORD code;
    const char* windows;
    const char* wine;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n", "File not found.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n", "Access denied.\r\n"},
  };
  for (const Case& c : cases) {
    DWORD n = 0, error = 0;
    const std::string text = SystemText(c.code, &n, &error);
    CHECK_STR(WINDOWS_OR_WINE(c.windows, c.wine, "Wine's system message table words its texts its own way"),
              text);
    CHECK_EQ(text.size(), static_cast<size_t>(n));
  }
  DWORD n = 0, error = 0;
  CHECK_STR("", SystemText(0x20004711, &n, &error));
  CHECK_EQ(0u, n);
  CHECK_EQ(ERROR_MR_MID_NOT_FOUND, error);
}

CONTRACT(shell_open_gives_its_result_for_missing_associated_and_unknown_files) {
  CHECK_EQ(static_cast<INT_PTR>(ERROR_FILE_NOT_FOUND), Open(rig::MissingFile(".txt")));
  rig::AssociateOpener(".ctrk");
  const INT_PTR opened = Open(rig::NewFile(".ctrk"));
  CHECK(opened > 32);
  CHECK_EQ(static_cast<INT_PTR>(SE_ERR_NOASSOC), Open(rig::NewFile(".ctnone")));
}

// A module's path is cut to the buffer with its zero, and says so.
CONTRACT(module_file_name_is_cut_to_the_buffer) {
  char path[MAX_PATH + 1] = {0};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  REQUIRE(n > 4 && n < MAX_PATH);
  CHECK_EQ(std::strlen(path), static_cast<size_t>(n));
  std::string ending(path + n - 4);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  CHECK_STR(".exe", ending);
  char cut[8];
  std::memset(cut, '#', sizeof cut);
  SetLastError(contract::kMarker);
  CHECK_EQ(5u, GetModuleFileNameA(nullptr, cut, 5));
  CHECK_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  CHECK_EQ(std::string(path, 4), std::string(cut, 4));
  CHECK_EQ(WINDOWS_OR_WINE('\0', path[4], "Wine cuts the path without its zero, as Windows XP did"), cut[4]);
  CHECK_EQ('#', cut[5]);
}

// The version query needs the record's size set; it tells the family.
CONTRACT(version_query_needs_the_record_size) {
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof info);
  SetLastError(contract::kMarker);
  CHECK(!GetVersionExA(&info));
  CHECK_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  info.dwOSVersionInfoSize = sizeof info;
  REQUIRE(GetVersionExA(&info));
  CHECK_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
  CHECK(info.dwMajorVersion >= 5);
}

// COM and OLE are counted per thread: a second initialisation answers
// S_FALSE; the first of OLE answers S_OK also on top of COM; each is undone
// by its own call.
CONTRACT(com_and_ole_initialisation_is_counted_per_thread) {
  HRESULT first = E_FAIL, second = E_FAIL, ole = E_FAIL, ole_again = E_FAIL, fresh = E_FAIL;
  rig::OnNewThread([&] {
    first = CoInitialize(nullptr);
    second = CoInitialize(nullptr);
    ole = OleInitialize(nullptr);
    ole_again = OleInitialize(nullptr);
    OleUninitialize();
    OleUninitialize();
    CoUninitialize();
    CoUninitialize();
    fresh = OleInitialize(nullptr);
    OleUninitialize();
  });
  CHECK_EQ(S_OK, first);
  CHECK_EQ(S_FALSE, second);
  CHECK_EQ(S_OK, ole);
  CHECK_EQ(S_FALSE, ole_again);
  CHECK_EQ(S_OK, fresh);
}

// A movable block: zeroed when asked, locked to a pointer, grown in place of
// its handle with its contents kept.
CONTRACT(global_movable_block_grows_with_its_contents) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  REQUIRE(block != nullptr);
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  REQUIRE(p != nullptr);
  for (int i = 0; i < 16; ++i) CHECK_EQ(0, p[i]);
  std::memcpy(p, "contract-block", 15);
  SetLastError(contract::kMarker);
  CHECK(!GlobalUnlock(block));
  CHECK_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE);
  REQUIRE(grown != nullptr);
  CHECK(grown == block);
  CHECK(GlobalSize(grown) >= 4096);
  p = static_cast<BYTE*>(GlobalLock(grown));
  REQUIRE(p != nullptr);
  CHECK_STR("contract-block", reinterpret_cast<const char*>(p));
  GlobalUnlock(grown);
  CHECK(GlobalFree(grown) == nullptr);
}

// The ANSI code page is Windows-1252: Latin-1 but for the bytes 0x80-0x9F.
CONTRACT(ansi_code_page_converts_as_windows_1252) {
  const char text[] = "\x80\x81\x9f\xe9" "A";
  CHECK_EQ(6, MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0));
  WCHAR wide[8] = {0};
  REQUIRE_EQ(6, MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 8));
  const WCHAR want[6] = {0x20AC, 0x0081, 0x0178, 0x00E9, 0x0041, 0};
  for (int i = 0; i < 6; ++i) CHECK_EQ(want[i], wide[i]);
  SetLastError(contract::kMarker);
  CHECK_EQ(0, MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3));
  CHECK_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

// A fixed local block is its own pointer, zeroed when asked; freed, nothing
// is left to give back.
CONTRACT(local_fixed_block_is_zeroed_and_freed) {
  HLOCAL block = LocalAlloc(LPTR, 24);
  REQUIRE(block != nullptr);
  const BYTE* p = static_cast<const BYTE*>(block);
  for (int i = 0; i < 24; ++i) CHECK_EQ(0, p[i]);
  CHECK(LocalFree(block) == nullptr);
}

// The process's id is never 0 and stays the same for its life.
CONTRACT(process_id_is_nonzero_and_stays) {
  const DWORD id = GetCurrentProcessId();
  CHECK(id != 0);
  CHECK_EQ(id, GetCurrentProcessId());
}

// The wide forms count characters: a user name that does not fit gives the
// size needed with its zero, a module's path is cut as the ANSI form cuts
// it, a system text is as long as the ANSI one; the shell opens by a wide
// path as by an ANSI one.
CONTRACT(wide_system_functions_count_characters) {
  char user[257] = {0};
  DWORD user_size = 256;
  REQUIRE(GetUserNameA(user, &user_size));
  WCHAR wide[300];
  DWORD size = 2;
  SetLastError(contract::kMarker);
  CHECK(!GetUserNameW(wide, &size));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  CHECK_EQ(static_cast<DWORD>(std::strlen(user) + 1), size);
  size = 300;
  REQUIRE(GetUserNameW(wide, &size));
  CHECK_EQ(static_cast<DWORD>(std::strlen(user) + 1), size);
  CHECK_STR(user, contract::Utf8(wide));

  char path[MAX_PATH + 1] = {0};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  CHECK_EQ(n, GetModuleFileNameW(nullptr, wide, MAX_PATH));
  CHECK_STR(path, contract::Utf8(wide));
  SetLastError(contract::kMarker);
  CHECK_EQ(5u, GetModuleFileNameW(nullptr, wide, 5));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  CHECK_STR(std::string(path, 4), contract::Utf8(wide, 4));

  LPWSTR text = nullptr;
  LPSTR narrow = nullptr;
  const DWORD chars = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                     ERROR_ACCESS_DENIED, 0x0400, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  const DWORD bytes = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                     ERROR_ACCESS_DENIED, 0x0400, reinterpret_cast<LPSTR>(&narrow), 0, nullptr);
  CHECK(chars > 0);
  CHECK_EQ(bytes, chars);
  if (text && narrow) CHECK_STR(narrow, contract::Utf8(text));
  if (text) LocalFree(text);
  if (narrow) LocalFree(narrow);
  SetLastError(contract::kMarker);
  CHECK_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0x0400, wide, 4, nullptr));
  CHECK_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  const std::string missing = rig::MissingFile(".txt");
  const contract::WideString missing_w(missing.begin(), missing.end());
  const contract::WideString open = contract::Wide(u"Open");
  CHECK_EQ(static_cast<INT_PTR>(ERROR_FILE_NOT_FOUND),
           reinterpret_cast<INT_PTR>(
               ShellExecuteW(GetDesktopWindow(), open.c_str(), missing_w.c_str(), nullptr, nullptr, SW_SHOWNORMAL)));
  rig::AssociateOpener(".ctrk");
  const std::string file = rig::NewFile(".ctrk");
  const contract::WideString file_w(file.begin(), file.end());
  CHECK(reinterpret_cast<INT_PTR>(
            ShellExecuteW(GetDesktopWindow(), open.c_str(), file_w.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32);
}
