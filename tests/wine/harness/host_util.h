// What host tests commonly need besides checks: their own folder, the
// environment's printers and PDF folders, processes the shell started, and
// PDF files that appear after a print job. Every wait is bounded.
#pragma once

#include <windows.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace wtest {

// A printer's default orientation and paper as the spooler keeps them
// (level-2 information); `ok` false and both -1 when they cannot be read.
struct PrinterDefaults {
  bool ok = false;
  int orientation = -1;
  int paper = -1;
  bool operator==(const PrinterDefaults& o) const {
    return orientation == o.orientation && paper == o.paper;
  }
};

inline PrinterDefaults ReadPrinterDefaults(const std::string& name) {
  PrinterDefaults facts;
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, nullptr)) return facts;
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (needed && GetPrinterA(h, 2, buf.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    if (info->pDevMode) {
      facts.ok = true;
      facts.orientation = info->pDevMode->dmOrientation;
      facts.paper = info->pDevMode->dmPaperSize;
    }
  }
  ClosePrinter(h);
  return facts;
}

// Folder of the running program, with a trailing backslash.
inline std::string ExeFolder() {
    char buf[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string path(buf, n < MAX_PATH ? n : MAX_PATH);
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Loads a DLL copied next to the program (suite_wine_test(... DLLS ...)).
inline HMODULE LoadBesideExe(const char* dll) { return LoadLibraryA((ExeFolder() + dll).c_str()); }

// An export bound by name (or by ordinal with MAKEINTRESOURCEA), cast to
// its declared type; null when missing.
template <typename Fn>
Fn GetExport(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through void(*)(), the cast between function types GCC accepts silently.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

inline std::string Env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

// The environment's two PDF printers and the folders their jobs land in
// (Windows paths on drive Z:).
inline std::string PrinterA() { return Env("SUITE_PRINTER_A"); }
inline std::string PrinterB() { return Env("SUITE_PRINTER_B"); }
inline std::string PdfFolderA() { return Env("SUITE_PDF_WINDIR_A"); }
inline std::string PdfFolderB() { return Env("SUITE_PDF_WINDIR_B"); }

// Keeps the prefix's Windows session alive while a script runs its other
// programs one after another (reliability/session.sh starts it): with no
// Windows process alive, a program's start makes Wine reload the printers and
// take the default printer from CUPS. Ends after 15 minutes at the latest.
inline int HoldSession() {
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(900000);
    return 0;
}

// Ids of all processes now running.
inline std::set<DWORD> ProcessIds() {
    std::set<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 e;
    e.dwSize = sizeof e;
    for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e)) ids.insert(e.th32ProcessID);
    CloseHandle(snap);
    return ids;
}

namespace detail {
struct NewWindowSearch {
    const std::set<DWORD>* before;
    std::string part;
    HWND found;
    DWORD pid;
};
inline BOOL CALLBACK NewWindowProc(HWND hwnd, LPARAM lp) {
    NewWindowSearch* s = reinterpret_cast<NewWindowSearch*>(lp);
    if (!IsWindowVisible(hwnd)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || s->before->count(pid)) return TRUE;
    char text[512] = {0};
    GetWindowTextA(hwnd, text, sizeof text);
    if (std::string(text).find(s->part) == std::string::npos) return TRUE;
    s->found = hwnd;
    s->pid = pid;
    return FALSE;
}
}  // namespace detail

// A visible top-level window of a process not in `before` whose caption
// contains `captionPart`; its process id goes to *pid. Null after the timeout.
inline HWND WaitForWindowOfNewProcess(const std::set<DWORD>& before, const std::string& captionPart,
                                      DWORD timeoutMs, DWORD* pid) {
    const DWORD start = GetTickCount();
    for (;;) {
        detail::NewWindowSearch s{&before, captionPart, nullptr, 0};
        EnumWindows(&detail::NewWindowProc, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            if (pid) *pid = s.pid;
            return s.found;
        }
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(100);
    }
}

// Ends one process by its id; true when it is gone within the timeout.
inline bool EndProcess(DWORD pid, DWORD timeoutMs) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) return false;
    TerminateProcess(h, 1);
    const bool gone = WaitForSingleObject(h, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(h);
    return gone;
}

// Names of the files in a folder matching a pattern such as "*.pdf".
inline std::set<std::string> FilesIn(const std::string& folder, const char* pattern = "*") {
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

inline std::string ReadFileText(const std::string& path) {
    std::string out;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

// Writes a file anew with the text; false when it cannot be written whole.
inline bool WriteFileText(const std::string& path, const std::string& text) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const BOOL done = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(h);
    return done && put == text.size();
}

// Waits for a PDF in `folder` that is not in `before` and is complete (ends
// with %%EOF and has stopped growing). Gives its full path, or "" after the
// timeout. A job usually lands within a few seconds of EndDoc.
inline std::string WaitForNewPdf(const std::string& folder, const std::set<std::string>& before, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    std::string candidate;
    size_t lastSize = 0;
    for (;;) {
        for (const std::string& name : FilesIn(folder, "*.pdf")) {
            if (before.count(name)) continue;
            std::string path = folder + "\\" + name;
            std::string data = ReadFileText(path);
            size_t tail = data.size() > 64 ? data.size() - 64 : 0;
            bool complete = data.find("%%EOF", tail) != std::string::npos;
            if (complete && path == candidate && data.size() == lastSize) return path;
            candidate = path;
            lastSize = data.size();
            break;
        }
        if (GetTickCount() - start >= timeoutMs) return std::string();
        Sleep(250);
    }
}

// A thread body for hosts that must never wait on a box of the library's
// (captioned "Korvel"): each one met is reported on the output and answered.
inline DWORD WINAPI AnswerLibraryBoxes(LPVOID) {
  for (;;) {
    Sleep(200);
    HWND box = FindWindowA(nullptr, "Korvel");
    if (!box) continue;
    char text[512] = {0};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    std::printf("library message box: %s\n", text);
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    Sleep(500);
  }
}

}  // namespace wtest
