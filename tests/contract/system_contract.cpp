// System services as the suite relies on them: the system's texts for the
// error codes the library shows, and the shell's results for opening files.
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
