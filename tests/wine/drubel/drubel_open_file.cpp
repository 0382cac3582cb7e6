// Opens a file through Drubel.dll as a host would and prints the shell's
// result: drubel_open_file.exe <path>. Exits 0 when the open started (>32).
#include <windows.h>

#include <cstdio>
#include <cstring>

// On 32-bit x86, __cdecl leaves the caller to clear the argument from the stack, so this must
// match how the DLL defines the export.
typedef HINSTANCE(__cdecl* VediFileFn)(LPCSTR);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drubel_open_file <path>\n");
        return 2;
    }
    char self[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    char* slash = n ? std::strrchr(self, '\\') : nullptr;
    if (!slash || (slash - self) + sizeof("Drubel.dll") > sizeof self) {
        std::fprintf(stderr, "cannot tell the program's folder\n");
        return 2;
    }
    std::strcpy(slash + 1, "Drubel.dll");
    HMODULE drubel = LoadLibraryA(self);
    if (!drubel) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", self, GetLastError());
        return 2;
    }
    // GetProcAddress returns a FARPROC of another signature; casting by way of void (*)() avoids
    // GCC's function-cast warning.
    VediFileFn open = reinterpret_cast<VediFileFn>(reinterpret_cast<void (*)()>(GetProcAddress(drubel, "VediFile")));
    if (!open) {
        std::fprintf(stderr, "Drubel.dll has no VediFile\n");
        FreeLibrary(drubel);
        return 2;
    }
    // The HINSTANCE is a status number here, not a module handle, so it is compared as an integer
    // and never freed.
    INT_PTR result = reinterpret_cast<INT_PTR>(open(argv[1]));
    std::printf("VediFile(\"%s\") returned %ld (%s)\n", argv[1], static_cast<long>(result),
                result > 32 ? "the shell started the file's program" : "the shell's error");
    FreeLibrary(drubel);
    // Exit code 2 means the open was never tried. A shell result of 2 for a missing file still
    // exits 1.
    return result > 32 ? 0 : 1;
}
