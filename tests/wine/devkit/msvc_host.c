/* A host linked by the Microsoft-style linker (lld-link) against Korvel.lib
 * and Drubel.lib, with no C runtime: its own entry point, kernel32 only.
 * Prints one line per result; the exit code is the number of failed checks.
 *
 *   msvc_host <expected paper name>
 */
#include <windows.h>

#include "korvel.h"
#include "drubel.h"

static HANDLE out;
static int failures;

static void say(const char *text) {
  DWORD written;
  WriteFile(out, text, lstrlenA(text), &written, NULL);
}

static void check(int ok, const char *what) {
  say(ok ? "ok   " : "FAIL ");
  say(what);
  say("\r\n");
  if (!ok) failures++;
}

/* Whether a UTF-16 text is the given ASCII text. */
static int is_ascii_text(const WCHAR *wide, const char *ascii) {
  while (*ascii && *wide == (WCHAR)(unsigned char)*ascii) {
    wide++;
    ascii++;
  }
  return *wide == 0 && *ascii == 0;
}

/* The first argument of the command line, or an empty text. */
static const char *first_argument(void) {
  const char *p = GetCommandLineA();
  if (*p == '"') {
    p++;
    while (*p && *p != '"') p++;
    if (*p) p++;
  } else {
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

void __stdcall devkit_entry(void) {
  out = GetStdHandle(STD_OUTPUT_HANDLE);
  check(KorvelDummy() == 0, "KorvelDummy gives 0");
  check((INT_PTR)VediFile("C:\\windows\\devkit-no-such-file.txt") == ERROR_FILE_NOT_FOUND,
        "VediFile of a missing file gives 2");
  {
    char name[KORVEL_PAPER_NAME_BUFFER];
    const char *expected = first_argument();
    int result = KorvelGetPaperName(name);
    check(result == 1, "KorvelGetPaperName gives 1");
    if (result == 1) {
      say("paper name: ");
      say(name);
      say("\r\n");
      check(*expected && lstrcmpA(name, expected) == 0, "the paper name is the one expected");
    }
  }
  {
    /* The Unicode entry, bound by Korvel.lib's _KorvelGetPaperNameW@4. */
    WCHAR name[KORVEL_PAPER_NAME_BUFFER];
    int result = KorvelGetPaperNameW(name);
    check(result == 1, "KorvelGetPaperNameW gives 1");
    if (result == 1)
      check(is_ascii_text(name, first_argument()), "KorvelGetPaperNameW gives the paper name expected");
  }
  ExitProcess(failures);
}
