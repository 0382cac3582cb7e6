/*
 * Calls Korvel.dll and Drubel.dll through their headers and import
 * libraries: the linker binds the exports, the loader finds the DLLs next to
 * the program.
 *
 *   link_time PATH    show the paper and printer the next request will use,
 *                     then open PATH with its associated program
 *
 * The printer's name is asked twice: through the ANSI entry and through the
 * Unicode one, KorvelGetPrinterNameW, which gives a name in any script
 * whole (written out here in UTF-8).
 *
 * Build (mingw-w64, in this folder):
 *   i686-w64-mingw32-gcc -I../../include link_time.c -L../../lib -lKorvel -lDrubel -o link_time.exe
 * Put Korvel.dll and Drubel.dll (from bin) next to link_time.exe. The
 * Microsoft linker takes ..\..\lib\Korvel.lib and ..\..\lib\Drubel.lib in
 * place of -lKorvel -lDrubel.
 * Build (mingw-w64 for 64-bit hosts, in this folder):
 *   x86_64-w64-mingw32-gcc -I../../include link_time.c -L../../lib/x64 -lKorvel -lDrubel -o link_time64.exe
 * Put the x64 Korvel.dll and Drubel.dll (from bin/x64) next to link_time64.exe;
 * for the Microsoft linker, ..\..\lib\x64\Korvel.lib and ..\..\lib\x64\Drubel.lib.
 * Exit code: 0 when the queries worked and the shell started the open, else 1.
 */
#include <stdio.h>
#include <windows.h>

#include "korvel.h"
#include "drubel.h"

int main(int argc, char **argv) {
  char paper_name[KORVEL_PAPER_NAME_BUFFER];
  char printer[KORVEL_PRINTER_NAME_BUFFER];
  WCHAR printer_w[KORVEL_PRINTER_NAME_BUFFER]; /* as many WCHARs as the ANSI entry's bytes */
  char printer_utf8[3 * KORVEL_PRINTER_NAME_BUFFER];
  int ok = 1;

  if (KorvelGetPaperName(paper_name)) {
    printf("paper name: %s\n", paper_name);
  } else {
    printf("paper name: failed\n");
    ok = 0;
  }
  if (KorvelGetPrinterName(printer)) {
    printf("printer: %s\n", printer);
  } else {
    printf("printer: failed\n");
    ok = 0;
  }

  if (KorvelGetPrinterNameW(printer_w) &&
      WideCharToMultiByte(CP_UTF8, 0, printer_w, -1, printer_utf8, sizeof printer_utf8, NULL, NULL)) {
    printf("printer (Unicode entry): %s\n", printer_utf8);
  } else {
    printf("printer (Unicode entry): failed\n");
    ok = 0;
  }

  if (argc > 1) {
    /* Above 32: the shell started the open; else the shell's error code. */
    INT_PTR result = (INT_PTR)VediFile(argv[1]);
    printf("open: %ld\n", (long)result);
    if (result <= 32) ok = 0;
  }
  return ok ? 0 : 1;
}
