/*
 * Binds the exports of Korvel.dll and Drubel.dll by name at run time, the way
 * most hosts use them, and shows which settings the next print request will
 * use.
 *
 *   bind_by_name                 print the settings
 *   bind_by_name --print URL     also print URL silently, one copy
 *   bind_by_name --print-unicode URL
 *                                the same through the Unicode entry, with a
 *                                header in Greek; URL is taken from the wide
 *                                command line, so a file name in any script
 *                                arrives whole
 *   bind_by_name --open PATH     also open PATH with its associated program
 *
 * The settings are asked through the ANSI entries and again through the
 * Unicode ones (KorvelGetPrinterNameW, ...), which give a printer's name in
 * any script whole; they are written out in UTF-8 (to a console, as they are).
 *
 * Build (mingw-w64, in this folder):
 *   i686-w64-mingw32-gcc bind_by_name.c -o bind_by_name.exe
 * Put Korvel.dll and Drubel.dll (from bin) next to bind_by_name.exe.
 * Build (mingw-w64 for 64-bit hosts, in this folder):
 *   x86_64-w64-mingw32-gcc bind_by_name.c -o bind_by_name64.exe
 * Put the x64 Korvel.dll and Drubel.dll (from bin/x64) next to bind_by_name64.exe.
 * Exit code: 0 when everything worked, 1 when a library or an export is
 * missing, 2 when a call failed.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <shellapi.h> /* CommandLineToArgvW */

typedef int(WINAPI *ExecWBPrintFn)(LPCSTR url, int show_print_dialog, LPCSTR margins,
                                   LPCSTR header, LPCSTR footer, LPCSTR paper_name,
                                   int orientation, int copies, LPCSTR printer);
typedef int(WINAPI *GetUnitTextFn)(int unit, LPSTR buffer);
typedef int(WINAPI *GetTextFn)(LPSTR buffer);
typedef int(WINAPI *GetNumberFn)(void);
/* The Unicode entries: the same arguments with UTF-16 texts (WCHAR). */
typedef int(WINAPI *ExecWBPrintWFn)(LPCWSTR url, int show_print_dialog, LPCWSTR margins,
                                    LPCWSTR header, LPCWSTR footer, LPCWSTR paper_name,
                                    int orientation, int copies, LPCWSTR printer);
typedef int(WINAPI *GetTextWFn)(LPWSTR buffer);
typedef HINSTANCE(__cdecl *VediFileFn)(LPCSTR path);

/* GetProcAddress gives a generic function pointer; going through
 * void (*)(void) is the cast C allows to every function pointer type. */
typedef void (*AnyFn)(void);

static AnyFn bind_export(HMODULE module, const char *name) {
  FARPROC f = GetProcAddress(module, name);
  if (!f) fprintf(stderr, "export %s not found\n", name);
  return (AnyFn)f;
}

/* Writes label and a UTF-16 text on a line: to a console as it is, else
 * (a pipe, a file) in UTF-8. */
static void print_wide(const char *label, const WCHAR *text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode, written;
  fputs(label, stdout);
  fflush(stdout);
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, text, (DWORD)lstrlenW(text), &written, NULL);
  } else {
    char utf8[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    if (n > 0) fputs(utf8, stdout);
  }
  fputs("\n", stdout);
}

int main(int argc, char **argv) {
  const char *print_url = NULL, *open_path = NULL;
  const WCHAR *print_url_w = NULL;
  int i, failed = 0;
  /* The command line's arguments as UTF-16: whole, whatever the code page. */
  int wide_argc = 0;
  LPWSTR *wide_argv = CommandLineToArgvW(GetCommandLineW(), &wide_argc);
  for (i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--print") == 0) print_url = argv[i + 1];
    else if (strcmp(argv[i], "--open") == 0) open_path = argv[i + 1];
    else if (strcmp(argv[i], "--print-unicode") == 0 && wide_argv && i + 1 < wide_argc)
      print_url_w = wide_argv[i + 1];
  }

  HMODULE korvel = LoadLibraryA("Korvel.dll");
  HMODULE drubel = LoadLibraryA("Drubel.dll");
  if (!korvel || !drubel) {
    fprintf(stderr, "cannot load %s (error %lu)\n", korvel ? "Drubel.dll" : "Korvel.dll",
            (unsigned long)GetLastError());
    return 1;
  }
  ExecWBPrintFn exec_print = (ExecWBPrintFn)bind_export(korvel, "KorvelExecWBPrint");
  GetUnitTextFn get_margins = (GetUnitTextFn)bind_export(korvel, "KorvelGetMargins");
  GetUnitTextFn get_paper_size = (GetUnitTextFn)bind_export(korvel, "KorvelGetPaperSize");
  GetTextFn get_paper_name = (GetTextFn)bind_export(korvel, "KorvelGetPaperName");
  GetNumberFn get_orientation = (GetNumberFn)bind_export(korvel, "KorvelGetOrientation");
  GetNumberFn get_copies = (GetNumberFn)bind_export(korvel, "KorvelGetCopies");
  GetTextFn get_printer_name = (GetTextFn)bind_export(korvel, "KorvelGetPrinterName");
  VediFileFn vedi_file = (VediFileFn)bind_export(drubel, "VediFile");
  ExecWBPrintWFn exec_print_w = (ExecWBPrintWFn)bind_export(korvel, "KorvelExecWBPrintW");
  GetTextWFn get_paper_name_w = (GetTextWFn)bind_export(korvel, "KorvelGetPaperNameW");
  GetTextWFn get_printer_name_w = (GetTextWFn)bind_export(korvel, "KorvelGetPrinterNameW");
  if (!exec_print || !get_margins || !get_paper_size || !get_paper_name || !get_orientation ||
      !get_copies || !get_printer_name || !vedi_file || !exec_print_w || !get_paper_name_w ||
      !get_printer_name_w)
    return 1;

  /* Buffers as large as the texts can be: see korvel.h. */
  char margins[48], paper_size[24], paper_name[19], printer[1024];
  if (get_margins(2, margins)) printf("margins (1/100 inch): %s\n", margins);
  else failed = 1;
  if (get_paper_size(3, paper_size)) printf("paper size (1/10 mm): %s\n", paper_size);
  else failed = 1;
  if (get_paper_name(paper_name)) printf("paper name: %s\n", paper_name);
  else failed = 1;
  if (get_printer_name(printer)) printf("printer: %s\n", printer);
  else failed = 1;
  printf("orientation: %d\n", get_orientation());
  printf("copies: %d\n", get_copies());
  /* The Unicode buffers hold as many WCHARs as the ANSI ones hold bytes. */
  WCHAR paper_name_w[19], printer_w[1024];
  if (get_paper_name_w(paper_name_w)) print_wide("paper name (Unicode entry): ", paper_name_w);
  else failed = 1;
  if (get_printer_name_w(printer_w)) print_wide("printer (Unicode entry): ", printer_w);
  else failed = 1;

  if (print_url) {
    /* Half-inch margins, page number in the footer, A4 portrait, default printer. */
    int ok = exec_print(print_url, 0, "50|50|50|50", "&w", "&p/&P", "A4", 1, 1, "");
    printf("print: %d\n", ok);
    if (!ok) failed = 1;
  }
  if (print_url_w) {
    /* The same request with "Report, page N of M" in Greek as its header,
     * which no Western code page holds. */
    int ok = exec_print_w(print_url_w, 0, L"50|50|50|50",
                          L"\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac, "
                          L"\u03c3\u03b5\u03bb\u03af\u03b4\u03b1 &p \u03b1\u03c0\u03cc &P",
                          L"&p/&P", L"A4", 1, 1, L"");
    printf("print (Unicode entry): %d\n", ok);
    if (!ok) failed = 1;
  }
  if (open_path) {
    INT_PTR result = (INT_PTR)vedi_file(open_path);
    printf("open: %ld\n", (long)result);
    if (result <= 32) failed = 1;
  }

  FreeLibrary(drubel);
  FreeLibrary(korvel);
  LocalFree(wide_argv);
  return failed ? 2 : 0;
}
