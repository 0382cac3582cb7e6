// Reads back the version information of the four binaries, which sit next
// to this program, with GetFileVersionInfoA. The expected texts and numbers
// are the build's (passed in as definitions). Including both public headers
// here also proves that they compile as C++.
#include <windows.h>

#include <string>

#include "drubel.h"
#include "korvel.h"
#include "tests/wine/harness/wtest.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

struct VersionInfo {
  std::string data;
  bool ok = false;

  explicit VersionInfo(const std::string& file) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    if (size == 0) return;
    data.assign(size, '\0');
    ok = GetFileVersionInfoA(file.c_str(), 0, size, &data[0]) != 0;
  }

  const VS_FIXEDFILEINFO* Fixed() {
    void* p = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(&data[0], "\\", &p, &len) || len < sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(p);
  }

  // The first translation's string value, as a host would look it up.
  std::string Text(const char* name) {
    struct Translation {
      WORD language;
      WORD code_page;
    };
    Translation* t = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(&data[0], "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &len) ||
        len < sizeof(Translation))
      return "(no translation)";
    char path[128];
    wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", t->language, t->code_page, name);
    char* text = nullptr;
    if (!VerQueryValueA(&data[0], path, reinterpret_cast<void**>(&text), &len) || !text) return "(missing)";
    return std::string(text);
  }
};

struct Binary {
  const char* file;
  const char* description;
  DWORD file_type;
};

const Binary kBinaries[] = {
    {"Korvel.dll", "Korvel web page printing library", VFT_DLL},
    {"Drubel.dll", "Drubel shell file opener", VFT_DLL},
    {"Glimmo.exe", "Glimmo window snapshot printer", VFT_APP},
    {"KorvelPrint.exe", "KorvelPrint command-line printing through Korvel.dll", VFT_APP},
};

const DWORD kVersionMS = (DEVKIT_VERSION_MAJOR << 16) | DEVKIT_VERSION_MINOR;
const DWORD kVersionLS = (DEVKIT_VERSION_PATCH << 16) | DEVKIT_VERSION_BUILD;

TEST(each_binary_carries_the_builds_file_and_product_version) {
  for (const Binary& b : kBinaries) {
    VersionInfo info(ProgramFolder() + b.file);
    CHECK(info.ok);
    if (!info.ok) continue;
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    CHECK(fixed != nullptr);
    if (!fixed) continue;
    CHECK_EQ(static_cast<DWORD>(VS_FFI_SIGNATURE), fixed->dwSignature);
    CHECK_EQ(kVersionMS, fixed->dwFileVersionMS);
    CHECK_EQ(kVersionLS, fixed->dwFileVersionLS);
    CHECK_EQ(kVersionMS, fixed->dwProductVersionMS);
    CHECK_EQ(kVersionLS, fixed->dwProductVersionLS);
    CHECK_EQ(b.file_type, fixed->dwFileType);
  }
}

TEST(each_binary_names_company_description_file_and_copyright) {
  for (const Binary& b : kBinaries) {
    VersionInfo info(ProgramFolder() + b.file);
    CHECK(info.ok);
    if (!info.ok) continue;
    CHECK_STR(DEVKIT_COMPANY, info.Text("CompanyName").c_str());
    CHECK_STR(b.description, info.Text("FileDescription").c_str());
    CHECK_STR(b.file, info.Text("OriginalFilename").c_str());
    CHECK_STR(DEVKIT_COPYRIGHT, info.Text("LegalCopyright").c_str());
    CHECK_STR(DEVKIT_PRODUCT_NAME, info.Text("ProductName").c_str());
    CHECK_STR(DEVKIT_VERSION_TEXT, info.Text("FileVersion").c_str());
    CHECK_STR(DEVKIT_VERSION_TEXT, info.Text("ProductVersion").c_str());
  }
}

TEST(a_file_without_version_information_gives_none) {
  // The test program itself carries no VERSIONINFO: the reader must tell.
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  DWORD handle = 0;
  CHECK_EQ(static_cast<DWORD>(0), GetFileVersionInfoSizeA(self, &handle));
}

}  // namespace

WTEST_MAIN()
