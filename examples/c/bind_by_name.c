/*
 * Binds the exports of Korvel.dll and Drubel.dll by name at run time, the way
 * most hosts use them, and shows which settings the next print request will
 * use.
 *
 *   bind_by_name                 print the settings
 *   bind_by_name --print URL     also print URL silently, one copy
 *   bind_by_name --open PATH     also open PATH with its associated program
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

typedef int(WINAPI *ExecWBPrintFn)(LPCSTR url, int show_print_dialog, LPCSTR margins,
                                   LPCSTR header, LPCSTR footer, LPCSTR paper_name,
                                   int orientation, int copies, LPCSTR printer);
typedef int(WINAPI *GetUnitTextFn)(int unit, LPSTR buffer);
typedef int(WINAPI *GetTextFn)(LPSTR buffer);
typedef int(WINAPI *GetNumberFn)(void);
typedef HINSTANCE(__cdecl *VediFileFn)(LPCSTR path);

/* GetProcAddress gives a generic function pointer; going through
 * void (*)(void) is the cast C allows to every function pointer type. */
typedef void (*AnyFn)(void);

static AnyFn bind_export(HMODULE module, const char *name) {
  FARPROC f = GetProcAddress(module, name);
  if (!f) fprintf(stderr, "export %s not found\n", name);
  return (AnyFn)f;
}

int main(int argc, char **argv) {
  const char *print_url = NULL, *open_path = NULL;
  int i, failed = 0;
  for (i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--print") == 0) print_url = argv[i + 1];
    else if (strcmp(argv[i], "--open") == 0) open_path = argv[i + 1];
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
  if (!exec_print || !get_margins || !get_paper_size || !get_paper_name || !get_orientation ||
      !get_copies || !get_printer_name || !vedi_file)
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

  if (print_url) {
    /* Half-inch margins, page number in the footer, A4 portrait, default printer. */
    int ok = exec_print(print_url, 0, "50|50|50|50", "&w", "&p/&P", "A4", 1, 1, "");
    printf("print: %d\n", ok);
    if (!ok) failed = 1;
  }
  if (open_path) {
    INT_PTR result = (INT_PTR)vedi_file(open_path);
    printf("open: %ld\n", (long)result);
    if (result <= 32) failed = 1;
  }

  FreeLibrary(drubel);
  FreeLibrary(korvel);
  return failed ? 2 : 0;
}
