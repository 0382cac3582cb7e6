// Reads back the version information of the four binaries, which sit next
// to this program, with GetFileVersionInfoA. The version, company and
// copyright are the build's (passed in as definitions); each binary's
// language and texts are written here. Including both public headers here
// also proves that they compile as C++.
#include <windows.h>

#include <string>
#include <vector>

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

  struct Translation {
    WORD language;
    WORD code_page;
  };

  // The first translation (language and code page), or null.
  const Translation* FirstTranslation() {
    Translation* t = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(&data[0], "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&t), &len) ||
        len < sizeof(Translation))
      return nullptr;
    return t;
  }

  // A string value of one translation's block.
  std::string TextIn(WORD language, WORD code_page, const char* name) {
    char path[128];
    wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", language, code_page, name);
    char* text = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(&data[0], path, reinterpret_cast<void**>(&text), &len) || !text) return "(missing)";
    return std::string(text);
  }

  // The first translation's string value, as a host would look it up.
  std::string Text(const char* name) {
    const Translation* t = FirstTranslation();
    if (!t) return "(no translation)";
    return TextIn(t->language, t->code_page, name);
  }
};

struct Binary {
  const char* file;
  WORD language;  // of its user interface, and so of its version information
  const char* description;
  const char* product_name;
  DWORD file_type;
};

const WORD kEnglishUS = 0x0409;
const WORD kItalian = 0x0410;
const WORD kWindows1252 = 1252;

const Binary kBinaries[] = {
    {"Korvel.dll", kEnglishUS, "Korvel web page printing library", "Ostrova Quenby Printing Suite",
     VFT_DLL},
    {"Drubel.dll", kEnglishUS, "Drubel shell file opener", "Ostrova Quenby Printing Suite", VFT_DLL},
#ifndef _WIN64  // the programs are 32-bit only
    {"Glimmo.exe", kItalian, "Glimmo, stampa un'istantanea della finestra in primo piano",
     "Suite di stampa Ostrova Quenby", VFT_APP},
    {"KorvelPrint.exe", kEnglishUS, "KorvelPrint command-line printing through Korvel.dll",
     "Ostrova Quenby Printing Suite", VFT_APP},
#endif
};

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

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
    CHECK_STR(b.product_name, info.Text("ProductName").c_str());
    CHECK_STR(DEVKIT_VERSION_TEXT, info.Text("FileVersion").c_str());
    CHECK_STR(DEVKIT_VERSION_TEXT, info.Text("ProductVersion").c_str());
  }
}

TEST(each_binary_gives_its_version_information_in_the_language_of_its_user_interface) {
  for (const Binary& b : kBinaries) {
    wtest::Note(b.file);
    VersionInfo info(ProgramFolder() + b.file);
    REQUIRE(info.ok);
    const VersionInfo::Translation* t = info.FirstTranslation();
    REQUIRE(t != nullptr);
    CHECK_EQ(b.language, t->language);
    CHECK_EQ(kWindows1252, t->code_page);
    // The texts sit in the block of that language and code page.
    CHECK_STR(b.description, info.TextIn(b.language, kWindows1252, "FileDescription").c_str());
    // The resource itself is filed under that language, and only that one.
    HMODULE module = LoadLibraryExA((ProgramFolder() + b.file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    REQUIRE(module != nullptr);
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, RT_VERSION, MAKEINTRESOURCEA(1),
                           &AddLanguage, reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
    CHECK_EQ(static_cast<size_t>(1), languages.size());
    if (!languages.empty()) CHECK_EQ(b.language, languages[0]);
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
