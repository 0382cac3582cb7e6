/* The public headers compile in strict C and C++ next to the platform's own
 * declarations of the COM entry points (objbase.h, olectl.h), before and
 * after them, without the lean subset of windows.h. Built, not run. */
#undef WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>

#include "korvel.h"
#include "drubel.h"
#include "korvel.h" /* twice: the include guards hold */

#include <olectl.h>

typedef int(WINAPI *PaperNameFn)(LPSTR);
typedef int(WINAPI *PaperNameWFn)(LPWSTR);
typedef int(WINAPI *PrintWFn)(LPCWSTR, int, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, int, int, LPCWSTR);
typedef HINSTANCE(__cdecl *VediFileFn)(LPCSTR);

/* The header's declarations are the functions' types. */
PaperNameFn devkit_header_paper_name = KorvelGetPaperName;
PaperNameWFn devkit_header_paper_name_w = KorvelGetPaperNameW;
PrintWFn devkit_header_print_w = KorvelExecWBPrintW;
VediFileFn devkit_header_vedi_file = VediFile;
char devkit_header_margins[KORVEL_MARGINS_BUFFER];
char devkit_header_paper_size[KORVEL_PAPER_SIZE_BUFFER];
char devkit_header_paper[KORVEL_PAPER_NAME_BUFFER];
char devkit_header_printer[KORVEL_PRINTER_NAME_BUFFER];
WCHAR devkit_header_printer_w[KORVEL_PRINTER_NAME_BUFFER];
