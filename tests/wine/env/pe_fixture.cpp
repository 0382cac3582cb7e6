// Small binaries the PE checker is tried on: a console program (and the same
// with one more imported function), and a library built against the
// compiler's shared runtime with one export.
#include <string>

#ifdef PE_FIXTURE_LIBRARY
extern "C" __declspec(dllexport) int PeFixtureValue(const char* s) {
    return static_cast<int>(std::string(s ? s : "").size());
}
#else
#include <cstdio>
#ifdef PE_FIXTURE_NEW_IMPORT
#include <windows.h>
#endif
int main() {
    std::string s = "fixture";
#ifdef PE_FIXTURE_NEW_IMPORT
    // A function that Windows 98 and NT 4.0 lack.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, nullptr, &self);
#endif
    std::printf("%s\n", s.c_str());
    return 0;
}
#endif
