// The suite's MSI under Wine's msiexec, in the two states a machine can be in
// when it is installed: fresh (the maker's key does not exist yet), and after
// Glimmo's "&Ok" has created its options key, and with it the maker's key,
// volatile. In both the MSI must install the four binaries and remove them
// again; on a fresh machine it creates Glimmo's options key lasting, so that
// the options Glimmo stores there survive a restart. Without a folder given
// it installs into the maker's folder under the folder for 32-bit programs
// (Program Files (x86) on 64-bit Windows), and removal leaves no folder of
// its own behind.
//
//   msi_host <msi> <folder with the package's binaries> [test filter]   (Windows paths)
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

const char kMakerKey[] = "Software\\Ostrova Quenby";
const char kGlimmoKey[] = "Software\\Ostrova Quenby\\Glimmo";
const char* const kBinaries[] = {"Korvel.dll", "Drubel.dll", "Glimmo.exe", "KorvelPrint.exe",
                                 "x64\\Korvel.dll", "x64\\Drubel.dll"};
const char* const kOptions[] = {"FitToPage", "Center", "EntireWindow"};

std::string g_msi, g_bin;

enum class Key { Absent, Volatile, Lasting };

// Whether a key exists, and whether it is volatile: a volatile key takes no
// lasting child (the probe child is removed again).
Key KeyKind(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return Key::Absent;
  HKEY probe = nullptr;
  LONG r = RegCreateKeyExA(key, "devkit-probe", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &probe, nullptr);
  if (r == ERROR_SUCCESS) {
    RegCloseKey(probe);
    RegDeleteKeyA(key, "devkit-probe");
  }
  RegCloseKey(key);
  return r == ERROR_CHILD_MUST_BE_VOLATILE ? Key::Volatile : Key::Lasting;
}

const char* KindName(Key k) { return k == Key::Absent ? "absent" : k == Key::Volatile ? "volatile" : "lasting"; }

struct KeyFacts {
  DWORD subkeys = 0;
  DWORD values = 0;
};

KeyFacts Facts(const char* path) {
  KeyFacts f;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return f;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &f.subkeys, nullptr, nullptr, &f.values, nullptr, nullptr,
                   nullptr, nullptr);
  RegCloseKey(key);
  return f;
}

std::string Option(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGlimmoKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char text[64] = {0};
  DWORD size = sizeof text - 1, type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : "(no value)";
}

void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char name[256];
  DWORD size = sizeof name;
  while (RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteTree(key, name);
    size = sizeof name;
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, path.c_str());
}

// Nothing of the maker's under HKEY_LOCAL_MACHINE\Software.
void ForgetMaker() { DeleteTree(HKEY_LOCAL_MACHINE, kMakerKey); }

// Runs a program and waits for it; its exit code, or -1.
int Run(const std::string& exe, const std::string& arguments, DWORD timeout_ms) {
  std::string line = "\"" + exe + "\" " + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

std::string Msiexec() {
  char system[MAX_PATH] = {0};
  GetSystemDirectoryA(system, MAX_PATH);
  return std::string(system) + "\\msiexec.exe";
}

// Installs into folder, or where the package puts it when folder is empty.
int Install(const std::string& folder, const std::string& more = "") {
  std::string line = "/i \"" + g_msi + "\" /qn ";
  if (!folder.empty()) line += "\"INSTALLDIR=" + folder + "\" ";
  return Run(Msiexec(), line + more, 120000);
}

int Remove() { return Run(Msiexec(), "/x \"" + g_msi + "\" /qn", 120000); }

// Glimmo started with a command line, its options dialog confirmed with
// "&Ok" as it opens (all three options on); it then prints its snapshot.
bool StoreGlimmoOptions(const std::string& glimmo) {
  bool answered = false;
  int code;
  {
    wtest::Aside answer([&answered] {
      HWND dialog = wtest::WaitForTopWindow("Glimmo - Versione beta.", 20000, false);
      if (!dialog) return;
      Sleep(300);
      answered = wtest::ClickButton(dialog, IDOK);
    });
    code = Run(glimmo, "/opzioni", 90000);
    CHECK(answer.Join(20000));
  }
  CHECK_EQ(0, code);
  return answered;
}

// The installed copies are the package's binaries, byte for byte.
bool Installed(const std::string& folder) {
  for (const char* name : kBinaries) {
    std::string installed = wtest::ReadFileText(folder + "\\" + name);
    if (installed.empty() || installed != wtest::ReadFileText(g_bin + "\\" + name)) return false;
  }
  return true;
}

bool NothingLeftIn(const std::string& folder) {
  for (const char* name : kBinaries)
    if (GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  return true;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool MachineIs64Bit() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

// "C:\Program Files" on the system's drive, with " (x86)" for the folder of
// 32-bit programs on 64-bit Windows.
std::string ProgramFiles(bool x86) {
  char drive[MAX_PATH] = "C:";
  GetEnvironmentVariableA("SystemDrive", drive, sizeof drive);
  return std::string(drive) + (x86 ? "\\Program Files (x86)" : "\\Program Files");
}

// The maker's folder where the package installs by default: the 32-bit
// package goes where 32-bit programs go.
std::string DefaultCompanyFolder() { return ProgramFiles(MachineIs64Bit()) + "\\Ostrova Quenby"; }

std::string InstallFolder(const char* which) {
  return "C:\\devkit-msi-" + std::string(which) + "-" + std::to_string(GetCurrentProcessId());
}

}  // namespace

TEST(msi_on_a_fresh_machine_installs_creates_glimmos_key_lasting_and_removes_it) {
  ForgetMaker();
  const std::string folder = InstallFolder("fresh");
  RemoveDirectoryA(DefaultCompanyFolder().c_str());  // (only when empty)
  REQUIRE_EQ(0, Install(folder));
  CHECK(Installed(folder));
  // A folder given elsewhere: nothing is made in Program Files.
  CHECK(!Exists(DefaultCompanyFolder()));
  CHECK_STR("lasting", KindName(KeyKind(kMakerKey)));
  CHECK_STR("lasting", KindName(KeyKind(kGlimmoKey)));
  CHECK_EQ(0u, Facts(kGlimmoKey).values);
  CHECK_EQ(1u, Facts(kMakerKey).subkeys);

  // Glimmo writes its options into the key as it is: they stay lasting.
  CHECK(StoreGlimmoOptions(folder + "\\Glimmo.exe"));
  for (const char* name : kOptions) CHECK_STR("1", Option(name));
  CHECK_STR("lasting", KindName(KeyKind(kGlimmoKey)));

  CHECK_EQ(0, Remove());
  CHECK(NothingLeftIn(folder));
  CHECK_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));
  // The key the MSI created goes, with the options in it.
  CHECK_STR("absent", KindName(KeyKind(kGlimmoKey)));
  CHECK_STR("absent", KindName(KeyKind(kMakerKey)));
  ForgetMaker();
}

TEST(msi_after_glimmo_made_the_makers_key_volatile_installs_removes_and_adds_the_key_later) {
  ForgetMaker();
  CHECK(StoreGlimmoOptions(g_bin + "\\Glimmo.exe"));
  REQUIRE_STR("volatile", KindName(KeyKind(kMakerKey)));
  REQUIRE_STR("volatile", KindName(KeyKind(kGlimmoKey)));

  const std::string folder = InstallFolder("volatile");
  CHECK_EQ(0, Install(folder));
  CHECK(Installed(folder));
  // Nothing was created under the volatile key, nor changed in Glimmo's.
  CHECK_EQ(1u, Facts(kMakerKey).subkeys);
  CHECK_STR("volatile", KindName(KeyKind(kGlimmoKey)));
  for (const char* name : kOptions) CHECK_STR("1", Option(name));

  CHECK_EQ(0, Remove());
  CHECK(NothingLeftIn(folder));
  CHECK_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));
  // Glimmo's own key is left as Glimmo made it; it goes at the next restart.
  CHECK_STR("volatile", KindName(KeyKind(kGlimmoKey)));
  for (const char* name : kOptions) CHECK_STR("1", Option(name));

  // Installed again while the key is volatile; then the restart takes the
  // volatile keys away, and adding the options key's feature creates it.
  REQUIRE_EQ(0, Install(folder));
  ForgetMaker();
  CHECK_EQ(0, Install(folder, "ADDLOCAL=GlimmoOptions"));
  CHECK_STR("lasting", KindName(KeyKind(kGlimmoKey)));
  CHECK(Installed(folder));
  CHECK_EQ(0, Remove());
  CHECK(NothingLeftIn(folder));
  CHECK_STR("absent", KindName(KeyKind(kGlimmoKey)));
  ForgetMaker();
}

TEST(msi_without_a_folder_installs_under_the_32_bit_programs_folder_and_removal_leaves_no_folder) {
  ForgetMaker();
  const std::string company = DefaultCompanyFolder();
  const std::string folder = company + "\\Printing Suite";
  RemoveDirectoryA(company.c_str());  // (only when empty)
  REQUIRE(!Exists(company));
  REQUIRE_EQ(0, Install(""));
  wtest::Note("installed into " + folder);
  CHECK(Installed(folder));
  // On 64-bit Windows nothing of it is in the 64-bit programs' folder.
  if (MachineIs64Bit()) CHECK(!Exists(ProgramFiles(false) + "\\Ostrova Quenby"));

  CHECK_EQ(0, Remove());
  CHECK(NothingLeftIn(folder));
  CHECK(!Exists(folder + "\\x64"));
  CHECK(!Exists(folder));
  // The maker's folder, made by the installation, goes with it.
  CHECK(!Exists(company));
  ForgetMaker();
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: msi_host <msi> <binaries folder> [test filter]\n");
    return 2;
  }
  g_msi = argv[1];
  g_bin = argv[2];
  char* rest[2] = {argv[0], argc > 3 ? argv[3] : nullptr};
  return wtest::RunAll(argc > 3 ? 2 : 1, rest);
}
