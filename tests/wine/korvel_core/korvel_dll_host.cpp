// The shipped Korvel.dll as a host sees it: loaded by name, its exports bound
// by name, nothing else.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "tests/wine/harness/dialog_answer.h"
#include "tests/wine/harness/host_util.h"
#include "tests/wine/harness/wtest.h"

namespace {

// Loads the built DLL, binds its exports through typed function pointers and checks their answers:
// class objects refused, registration and unload queries accepted, and repeated loading that
// leaves nothing behind. The last test runs a renamed copy with the machine's "IE" version value
// removed, to see which caption and text the message box shows. SavedIEValue must exist before
// RemoveIEValue is called, since its destructor is what brings the value back. The typedefs must
// match the exports' signatures and stdcall convention, because a pointer obtained by name carries
// no type to check against.
typedef HRESULT(WINAPI* GetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(WINAPI* NoArgsHresultFn)(void);
typedef int(WINAPI* NoArgsIntFn)(void);

const char kVersionPath[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";

// The machine's "IE" value, put back when a test is done with it.
class SavedIEValue {
public:
    // A key that cannot be opened and a value that is missing both leave present_ false, which
    // makes the destructor delete the value instead of writing one.
    SavedIEValue() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        DWORD size = 0;
        if (RegQueryValueExA(key, "IE", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            bytes_.assign(size, '\0');
            present_ = RegQueryValueExA(key, "IE", nullptr, &type_, reinterpret_cast<BYTE*>(&bytes_[0]), &size) ==
                       ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
    // Runs however the scope is left, so a test needs no restoring code on its early exits. The
    // key is created if it has gone, and type and bytes are written exactly as they were read.
    ~SavedIEValue() {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVersionPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (present_)
            RegSetValueExA(key, "IE", 0, type_, reinterpret_cast<const BYTE*>(bytes_.data()),
                           static_cast<DWORD>(bytes_.size()));
        else
            RegDeleteValueA(key, "IE");
        RegCloseKey(key);
    }

private:
    bool present_ = false;
    DWORD type_ = 0;
    std::string bytes_;
};

// Leaves the key in place and has no effect when the value is already absent.
void RemoveIEValue() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVersionPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegDeleteValueA(key, "IE");
        RegCloseKey(key);
    }
}

}  // namespace

TEST(class_objects_are_never_available) {
    HMODULE dll = wtest::LoadBesideExe("Korvel.dll");
    REQUIRE(dll);
    auto get = wtest::GetExport<GetClassObjectFn>(dll, "DllGetClassObject");
    REQUIRE(get);
    const CLSID ids[] = {
        {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}},  // the browser's
        {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const CLSID& id : ids) {
        // A non-null marker: finding nullptr afterwards proves that the call cleared the pointer.
        // It is set again before the second call because the first has already cleared it.
        void* out = reinterpret_cast<void*>(0x1234);
        CHECK_EQ(static_cast<HRESULT>(CLASS_E_CLASSNOTAVAILABLE), get(id, IID_IClassFactory, &out));
        CHECK(out == nullptr);
        out = reinterpret_cast<void*>(0x1234);
        CHECK_EQ(static_cast<HRESULT>(CLASS_E_CLASSNOTAVAILABLE), get(id, IID_IUnknown, &out));
        CHECK(out == nullptr);
    }
    FreeLibrary(dll);
}

TEST(register_server_dummy_and_unload_answers) {
    HMODULE dll = wtest::LoadBesideExe("Korvel.dll");
    REQUIRE(dll);
    auto reg = wtest::GetExport<NoArgsHresultFn>(dll, "DllRegisterServer");
    auto unload = wtest::GetExport<NoArgsHresultFn>(dll, "DllCanUnloadNow");
    auto dummy = wtest::GetExport<NoArgsIntFn>(dll, "KorvelDummy");
    REQUIRE(reg && unload && dummy);
    CHECK_EQ(S_OK, reg());
    CHECK_EQ(0, dummy());
    // S_OK from DllCanUnloadNow means that the library may be unloaded; S_FALSE would mean that it
    // is still in use.
    CHECK_EQ(S_OK, unload());
    // Undecorated names only: no stdcall decoration in the export table.
    CHECK(GetProcAddress(dll, "_KorvelDummy@0") == nullptr);
    CHECK(GetProcAddress(dll, "KorvelDummy@0") == nullptr);
    FreeLibrary(dll);
}

TEST(loads_and_unloads_cleanly_a_hundred_times) {
    // A full path makes LoadLibraryA take the DLL beside the program instead of searching for one
    // by name.
    const std::string path = wtest::ExeFolder() + "Korvel.dll";
    for (int i = 0; i < 100; ++i) {
        HMODULE dll = LoadLibraryA(path.c_str());
        REQUIRE(dll);
        auto dummy = wtest::GetExport<NoArgsIntFn>(dll, "KorvelDummy");
        REQUIRE(dummy);
        CHECK_EQ(0, dummy());
        REQUIRE(FreeLibrary(dll));
        // A null handle shows that the reference count reached zero. Without that, the next pass
        // would only raise the count of a library still loaded, and the start-up and shut-down
        // code would not run again.
        REQUIRE(GetModuleHandleA("Korvel.dll") == nullptr);
    }
    // The thread's COM still works after the library's OLE start-ups and shut-downs.
    HRESULT hr = CoInitialize(nullptr);
    CHECK(SUCCEEDED(hr));
    // Each successful CoInitialize needs its own CoUninitialize, including one that returned
    // S_FALSE because COM was already initialised on this thread.
    if (SUCCEEDED(hr)) CoUninitialize();
}

// The library begins COM on the thread that loads it and ends it when it is
// unloaded: a thread that had no COM before may then choose the
// multithreaded apartment, and one in an apartment of its own keeps it.
TEST(unloading_ends_the_com_the_load_began) {
    const std::string path = wtest::ExeFolder() + "Korvel.dll";
    HMODULE dll = LoadLibraryA(path.c_str());
    REQUIRE(dll);
    REQUIRE(FreeLibrary(dll));
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CHECK_EQ(S_OK, hr);
    if (SUCCEEDED(hr)) CoUninitialize();

    REQUIRE_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    dll = LoadLibraryA(path.c_str());
    REQUIRE(dll);
    REQUIRE(FreeLibrary(dll));
    // Still the host's multithreaded apartment, once: one more initialisation
    // of that kind is counted (S_FALSE), and two ends leave the thread without COM.
    hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CHECK_EQ(S_FALSE, hr);
    if (SUCCEEDED(hr)) CoUninitialize();
    CoUninitialize();
    hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CHECK_EQ(S_OK, hr);
    if (SUCCEEDED(hr)) CoUninitialize();
}

// Freed on another thread than the one that loaded it, the library leaves
// that thread's COM alone: a thread in the multithreaded apartment, or in a
// single-threaded one, keeps its own. The loading thread keeps the library's
// initialisation (no other thread can end it); the test ends it itself.
TEST(unloading_on_another_thread_leaves_that_threads_com_alone) {
    const std::string path = wtest::ExeFolder() + "Korvel.dll";
    const DWORD kinds[] = {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED};
    for (DWORD kind : kinds) {
        HMODULE dll = LoadLibraryA(path.c_str());
        REQUIRE(dll);
        HRESULT own = E_FAIL, after = E_FAIL;
        BOOL freed = FALSE;
        wtest::Aside unloader([&] {
            own = CoInitializeEx(nullptr, kind);
            freed = FreeLibrary(dll);
            // Still initialised once, as the kind it chose: one more of that kind is counted.
            after = CoInitializeEx(nullptr, kind);
            if (SUCCEEDED(after)) CoUninitialize();
            if (SUCCEEDED(own)) CoUninitialize();
        });
        CHECK(unloader.Join(10000));
        CHECK_EQ(S_OK, own);
        CHECK(freed);
        CHECK_EQ(S_FALSE, after);
        // The loading thread: the library's single-threaded apartment is still there.
        HRESULT here = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CHECK_EQ(RPC_E_CHANGED_MODE, here);
        CoUninitialize();
        OleUninitialize();
        here = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CHECK_EQ(S_OK, here);
        if (SUCCEEDED(here)) CoUninitialize();
    }
}

TEST(a_renamed_copy_captions_its_message_box_with_its_new_name) {
    const std::string copy = wtest::ExeFolder() + "KorvelRenamed.dll";
    // FALSE lets the copy replace one left by an earlier run.
    REQUIRE(CopyFileA((wtest::ExeFolder() + "Korvel.dll").c_str(), copy.c_str(), FALSE));
    // Constructed before the removal below, so that it captures the original value.
    SavedIEValue saved;
    RemoveIEValue();
    HMODULE dll = LoadLibraryA(copy.c_str());
    REQUIRE(dll);
    // The orientation query checks the browser version first; without the
    // value the user sees the system's text in the library's box.
    auto orientation = wtest::GetExport<NoArgsIntFn>(dll, "KorvelGetOrientation");
    REQUIRE(orientation);
    std::string caption, text;
    bool pressed = false;
    // The query waits inside the message box, so the box has to be answered alongside the call.
    wtest::Aside answer([&] {
        HWND box = nullptr;
        const DWORD start = GetTickCount();
        while (!box && GetTickCount() - start < 10000) {
            // The search includes the new name as title, so a box with another caption is not
            // found and pressed stays false.
            box = FindWindowA("#32770", "KorvelRenamed");
            if (!box) Sleep(100);
        }
        if (!box) return;
        caption = wtest::WindowText(box);
        text = wtest::WindowText(GetDlgItem(box, 0xFFFF));
        pressed = wtest::ClickButton(box, "OK");
    });
    // With the version check failing, the query returns 0 once the box is closed.
    CHECK_EQ(0, orientation());
    // caption, text and pressed are filled in by the lambda, so they are read only after the join.
    CHECK(answer.Join(10000));
    CHECK(pressed);
    CHECK_STR("KorvelRenamed", caption);
    char* expected = nullptr;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND, 0x0400,
                   reinterpret_cast<char*>(&expected), 0, nullptr);
    REQUIRE(expected);
    // Copied before LocalFree releases the system's buffer. Trailing line breaks are then cut from
    // both texts, so only the wording is compared.
    std::string want = expected;
    LocalFree(expected);
    while (!want.empty() && (want.back() == '\n' || want.back() == '\r')) want.pop_back();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    CHECK_STR(want, text);
    // Windows does not delete the file of a loaded DLL, so the library is released before the copy
    // is removed.
    FreeLibrary(dll);
    DeleteFileA(copy.c_str());
}

WTEST_MAIN()
