// Small binaries the PE checker is tried on: a console program, and a library
// built against the compiler's shared runtime with one export.
#include <string>

#ifdef PE_FIXTURE_LIBRARY
extern "C" __declspec(dllexport) int PeFixtureValue(const char* s) {
    return static_cast<int>(std::string(s ? s : "").size());
}
#else
#include <cstdio>
int main() {
    std::string s = "fixture";
    std::printf("%s\n", s.c_str());
    return 0;
}
#endif
