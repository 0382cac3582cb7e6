// Drubel.dll as a host uses it: loaded from the program's folder, VediFile
// bound by name, the shell's result checked on real files.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

typedef HINSTANCE(__cdecl* VediFileFn)(LPCSTR);

struct Library {
    HMODULE module = wtest::LoadBesideExe("Drubel.dll");
    ~Library() {
        if (module) FreeLibrary(module);
    }
    VediFileFn Open() const {
        return wtest::GetExport<VediFileFn>(module, "VediFile");
    }
};

std::string TempFolder() {
    char buf[MAX_PATH + 1] = {0};
    DWORD n = GetTempPathA(MAX_PATH, buf);
    return std::string(buf, n < MAX_PATH ? n : 0);
}

// A file name no earlier run left behind.
std::string UniqueName(const char* stem, const char* ext) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s_%lu_%lu%s", stem, GetCurrentProcessId(), GetTickCount(), ext);
    return buf;
}

}  // namespace

TEST(loads_and_binds_by_name_and_by_ordinal_1) {
    Library lib;
    REQUIRE(lib.module != nullptr);
    FARPROC byName = GetProcAddress(lib.module, "VediFile");
    FARPROC byOrdinal = GetProcAddress(lib.module, MAKEINTRESOURCEA(1));
    CHECK(byName != nullptr);
    CHECK_EQ(reinterpret_cast<void*>(byName), reinterpret_cast<void*>(byOrdinal));
    // Undecorated name only: no stdcall or C++ spelling is exported.
    CHECK(GetProcAddress(lib.module, "_VediFile") == nullptr);
    CHECK(GetProcAddress(lib.module, "VediFile@4") == nullptr);
}

TEST(loads_and_unloads_repeatedly) {
    for (int i = 0; i < 3; ++i) {
        HMODULE m = wtest::LoadBesideExe("Drubel.dll");
        CHECK(m != nullptr);
        if (m) CHECK(FreeLibrary(m) != 0);
    }
}

TEST(missing_file_gives_2) {
    Library lib;
    VediFileFn open = lib.Open();
    REQUIRE(open != nullptr);
    const std::string folder = TempFolder();
    REQUIRE(!folder.empty());
    const std::string names[] = {
        folder + UniqueName("no_such_file", ".txt"),
        folder + UniqueName("no such file with spaces", ".txt"),
    };
    for (const std::string& path : names) {
        REQUIRE(GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES);
        INT_PTR r = reinterpret_cast<INT_PTR>(open(path.c_str()));
        if (r != 2) wtest::Note("path: " + path);
        CHECK_EQ(static_cast<INT_PTR>(2), r);
    }
}

TEST(existing_text_file_starts_a_program) {
    Library lib;
    VediFileFn open = lib.Open();
    REQUIRE(open != nullptr);
    // Host paths often carry spaces; the shell gets the path as it is.
    const char* stems[] = {"drubel_open", "drubel open with spaces"};
    for (const char* stem : stems) {
        const std::string name = UniqueName(stem, ".txt");
        const std::string path = TempFolder() + name;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(f != INVALID_HANDLE_VALUE);
        const char text[] = "Opened by the Drubel host test.\r\n";
        DWORD wrote = 0;
        WriteFile(f, text, sizeof text - 1, &wrote, nullptr);
        CloseHandle(f);

        const std::set<DWORD> before = wtest::ProcessIds();
        INT_PTR r = reinterpret_cast<INT_PTR>(open(path.c_str()));
        CHECK(r > 32);
        if (r <= 32) wtest::Note("shell result " + std::to_string(static_cast<long long>(r)) + " for " + path);

        // The program the shell started shows the file's name in its caption;
        // end it by its process id.
        DWORD pid = 0;
        HWND window = r > 32 ? wtest::WaitForWindowOfNewProcess(before, name, 30000, &pid) : nullptr;
        CHECK(window != nullptr);
        if (window) {
            char caption[256] = {0};
            GetWindowTextA(window, caption, sizeof caption);
            wtest::Note("started process " + std::to_string(pid) + ": " + caption);
            CHECK(wtest::EndProcess(pid, 10000));
        }
        DeleteFileA(path.c_str());
    }
}

WTEST_MAIN()
