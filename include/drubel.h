/*
 * drubel.h - the export of Drubel.dll, a Windows library that opens a file
 * with the program the shell associates with its type. It comes as a 32-bit
 * library and as an x64 one for 64-bit hosts, with the same exports.
 *
 * Usable from C and C++. Link with the import library (libDrubel.a for
 * mingw-w64, Drubel.lib for the Microsoft linker) or bind VediFile by name
 * (ordinal 1; VediFileW, ordinal 2) with LoadLibraryA / GetProcAddress. The
 * library keeps no state and may be called from any thread.
 */
#ifndef DRUBEL_H
#define DRUBEL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Asks the shell to run the verb "Open" on path (a zero-terminated ANSI path,
 * passed on unchanged), owned by the desktop window, shown normally.
 * Calling convention cdecl (on x64, the platform's one convention).
 * Returns the shell's result (a pointer-sized value, as ShellExecuteA gives:
 * 64 bits wide in a 64-bit process; compare it as an INT_PTR):
 * above 32 when the open started; 32 or less is the shell's error code, e.g.
 * 2 (ERROR_FILE_NOT_FOUND) for a file that does not exist. Drubel shows no
 * message of its own.
 */
HINSTANCE __cdecl VediFile(LPCSTR path);

/*
 * The same with a zero-terminated UTF-16 path (ordinal 2), for a file whose
 * name is outside the system's code page (a Greek or Chinese name on a Western
 * system) and for hosts whose strings are Unicode (.NET's CharSet.Unicode,
 * Python's c_wchar_p). On Windows 95/98, which has no Unicode shell, the path
 * is converted to the code page first.
 */
HINSTANCE __cdecl VediFileW(LPCWSTR path);

#ifdef __cplusplus
}
#endif

#endif /* DRUBEL_H */
