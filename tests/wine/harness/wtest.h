// Tiny test harness for the Windows host programs run under Wine.
//
//   #include "tests/wine/harness/wtest.h"
//   TEST(missing_file_gives_2) { CHECK_EQ(2, Open("nope")); }
//   WTEST_MAIN()      // or call wtest::RunAll(argc, argv) from your own main
//
// CHECK*  record a failure and go on; REQUIRE* record it and leave the test.
// A line as each test starts and one as it ends, then a closing line
// "N passed, N failed"; the exit code is non-zero when any test failed.
// An exception leaving a test fails it.
// An optional argument selects the tests whose name contains it.
#pragma once

#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wtest {

struct Case {
    const char* name;
    void (*fn)();
};

inline std::vector<Case>& Registry() {
    static std::vector<Case> cases;
    return cases;
}

// Failures recorded by the running test.
inline int& CurrentFailures() {
    static int n = 0;
    return n;
}

struct Registrar {
    Registrar(const char* name, void (*fn)()) { Registry().push_back({name, fn}); }
};

template <typename T, typename = void>
struct Streamable : std::false_type {};
template <typename T>
struct Streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Printable form of a value for failure messages.
template <typename T>
std::string Show(const T& v) {
    std::ostringstream os;
    if constexpr (std::is_same_v<T, bool>) {
        os << (v ? "true" : "false");
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                         std::is_same_v<T, unsigned char>) {
        os << static_cast<int>(v);
    } else if constexpr (std::is_pointer_v<T> && !std::is_same_v<std::decay_t<T>, const char*> &&
                         !std::is_same_v<std::decay_t<T>, char*>) {
        os << static_cast<const void*>(v);
    } else if constexpr (std::is_enum_v<T>) {
        os << static_cast<long long>(v);
    } else if constexpr (Streamable<T>::value) {
        if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>) {
            if (!v) return "(null)";
        }
        os << v;
    } else {
        os << "(" << sizeof(T) << "-byte value)";
    }
    return os.str();
}

// Equality without the surprises of mixed signedness: -1 never equals
// 0xFFFFFFFF, and 2 equals a DWORD 2 without a compiler warning.
template <typename A, typename B>
bool Equal(const A& a, const B& b) {
    if constexpr (std::is_integral_v<A> && std::is_integral_v<B> && !std::is_same_v<A, bool> &&
                  !std::is_same_v<B, bool> && std::is_signed_v<A> != std::is_signed_v<B>) {
        if constexpr (std::is_signed_v<A>)
            return a >= 0 && static_cast<std::make_unsigned_t<A>>(a) == b;
        else
            return b >= 0 && a == static_cast<std::make_unsigned_t<B>>(b);
    } else {
        return a == b;
    }
}

inline std::string Quote(const char* s) {
    if (!s) return "(null)";
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        if (*p == '\\' || *p == '"') {
            out += '\\';
            out += static_cast<char>(*p);
        } else if (*p >= 0x20 && *p < 0x7f) {
            out += static_cast<char>(*p);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", *p);
            out += buf;
        }
    }
    return out + "\"";
}
inline std::string Quote(const std::string& s) { return Quote(s.c_str()); }

inline void Fail(const char* file, int line, const std::string& what) {
    ++CurrentFailures();
    std::printf("  %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

// Writes a diagnostic line under the running test.
inline void Note(const std::string& text) {
    std::printf("  note: %s\n", text.c_str());
    std::fflush(stdout);
}

inline int RunAll(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const char* filter = argc > 1 ? argv[1] : nullptr;
    int passed = 0, failed = 0;
    for (const Case& c : Registry()) {
        if (filter && !std::strstr(c.name, filter)) continue;
        CurrentFailures() = 0;
        // Named before it runs, so that a test that never returns is known by name.
        std::printf("[ RUN  ] %s\n", c.name);
        std::fflush(stdout);
        try {
            c.fn();
        } catch (const std::exception& e) {
            Fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            Fail(__FILE__, __LINE__, "unknown exception");
        }
        const bool ok = CurrentFailures() == 0;
        std::printf("[%s] %s\n", ok ? "  OK  " : " FAIL ", c.name);
        std::fflush(stdout);
        (ok ? passed : failed)++;
    }
    if (passed + failed == 0) {
        // Selecting nothing is a mistake in the caller, not a pass.
        std::printf("no test matches %s\n", filter ? filter : "(all)");
        failed = 1;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace wtest

#define WTEST_CAT2(a, b) a##b
#define WTEST_CAT(a, b) WTEST_CAT2(a, b)

#define TEST(name)                                                           \
    static void WTEST_CAT(wtest_case_, name)();                              \
    static ::wtest::Registrar WTEST_CAT(wtest_reg_, name)(#name, &WTEST_CAT(wtest_case_, name)); \
    static void WTEST_CAT(wtest_case_, name)()

#define WTEST_MAIN() \
    int main(int argc, char** argv) { return ::wtest::RunAll(argc, argv); }

#define WTEST_CHECK_IMPL(cond, onfail)                                       \
    do {                                                                     \
        if (!(cond)) {                                                       \
            ::wtest::Fail(__FILE__, __LINE__, "CHECK(" #cond ") failed");    \
            onfail;                                                          \
        }                                                                    \
    } while (0)

#define WTEST_EQ_IMPL(expected, actual, onfail)                              \
    do {                                                                     \
        const auto& wtest_e = (expected);                                    \
        const auto& wtest_a = (actual);                                      \
        if (!::wtest::Equal(wtest_e, wtest_a)) {                                         \
            ::wtest::Fail(__FILE__, __LINE__,                                \
                          "CHECK_EQ(" #expected ", " #actual "): expected " + \
                              ::wtest::Show(wtest_e) + ", got " + ::wtest::Show(wtest_a)); \
            onfail;                                                          \
        }                                                                    \
    } while (0)

#define WTEST_STR_IMPL(expected, actual, onfail)                             \
    do {                                                                     \
        const std::string wtest_e = ::wtest::Quote(expected);                \
        const std::string wtest_a = ::wtest::Quote(actual);                  \
        if (wtest_e != wtest_a) {                                            \
            ::wtest::Fail(__FILE__, __LINE__,                                \
                          "CHECK_STR(" #expected ", " #actual "): expected " + wtest_e + \
                              ", got " + wtest_a);                           \
            onfail;                                                          \
        }                                                                    \
    } while (0)

#define CHECK(cond) WTEST_CHECK_IMPL(cond, (void)0)
#define CHECK_EQ(expected, actual) WTEST_EQ_IMPL(expected, actual, (void)0)
#define CHECK_STR(expected, actual) WTEST_STR_IMPL(expected, actual, (void)0)
#define REQUIRE(cond) WTEST_CHECK_IMPL(cond, return)
#define REQUIRE_EQ(expected, actual) WTEST_EQ_IMPL(expected, actual, return)
#define REQUIRE_STR(expected, actual) WTEST_STR_IMPL(expected, actual, return)

#ifdef _WIN64
// 64-bit hosts run with everything obtained after their start above 4 GB.
#include "tests/wine/harness/high_memory.h"
#endif
