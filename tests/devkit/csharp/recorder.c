/* A Linux stand-in for Korvel.dll and kernel32's LoadLibraryW, for running
 * the C# example under Mono, whose marshaller is the one under test: each
 * call is written to the file DEVKIT_RECORDER_LOG as a line
 * "Name<TAB>argument<TAB>...", every text decoded from UTF-16 exactly (UTF-8; a lone
 * surrogate as \uXXXX, a null pointer as (null)). The requests return
 * DEVKIT_RECORDER_RESULT (default 1); the queries write the UTF-8 text of
 * DEVKIT_RECORDER_<MARGINS|PAPER_SIZE|PAPER_NAME|PRINTER> into the buffer,
 * as UTF-16. Built twice: as Korvel.dll and (KERNEL32_RECORDER) as
 * libkernel32.so. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint16_t wchar16;

static void put_text(FILE *log, const wchar16 *text) {
  if (!text) {
    fputs("(null)", log);
    return;
  }
  for (; *text; text++) {
    uint32_t c = *text;
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      text++;
    } else if (c >= 0xD800 && c < 0xE000) {
      fprintf(log, "\\u%04X", (unsigned)c);
      continue;
    }
    if (c < 0x80) {
      fputc((int)c, log);
    } else if (c < 0x800) {
      fputc(0xC0 | (c >> 6), log);
      fputc(0x80 | (c & 0x3F), log);
    } else if (c < 0x10000) {
      fputc(0xE0 | (c >> 12), log);
      fputc(0x80 | ((c >> 6) & 0x3F), log);
      fputc(0x80 | (c & 0x3F), log);
    } else {
      fputc(0xF0 | (c >> 18), log);
      fputc(0x80 | ((c >> 12) & 0x3F), log);
      fputc(0x80 | ((c >> 6) & 0x3F), log);
      fputc(0x80 | (c & 0x3F), log);
    }
  }
}

/* shape: one letter an argument, T a UTF-16 text, i an int. */
static void record(const char *name, const char *shape, ...) {
  const char *path = getenv("DEVKIT_RECORDER_LOG");
  FILE *log = path ? fopen(path, "a") : NULL;
  va_list args;
  if (!log) return;
  fputs(name, log);
  va_start(args, shape);
  for (; *shape; shape++) {
    fputc('\t', log);
    if (*shape == 'T') put_text(log, va_arg(args, const wchar16 *));
    else fprintf(log, "%d", va_arg(args, int));
  }
  va_end(args);
  fputc('\n', log);
  fclose(log);
}

#ifdef KERNEL32_RECORDER

void *LoadLibraryW(const wchar16 *path) {
  record("LoadLibraryW", "T", path);
  return (void *)1;
}

#else

static int result(void) {
  const char *text = getenv("DEVKIT_RECORDER_RESULT");
  return text ? atoi(text) : 1;
}

/* The UTF-8 text of an environment variable into a UTF-16 buffer. */
static int answer(const char *variable, wchar16 *buffer) {
  const unsigned char *p = (const unsigned char *)getenv(variable);
  if (!p) return 0;
  while (*p) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3F >> more;
    while (more-- && *p) c = (c << 6) | (*p++ & 0x3F);
    if (c >= 0x10000) {
      *buffer++ = (wchar16)(0xD800 + ((c - 0x10000) >> 10));
      *buffer++ = (wchar16)(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *buffer++ = (wchar16)c;
    }
  }
  *buffer = 0;
  return 1;
}

typedef const wchar16 *T;

int KorvelExecWBPrintW(T url, int dialog, T margins, T header, T footer, T paper, int orientation,
                       int copies, T printer) {
  record("KorvelExecWBPrintW", "TiTTTTiiT", url, dialog, margins, header, footer, paper, orientation,
         copies, printer);
  return result();
}

int KorvelExecWBPreviewW(T url, T margins, T header, T footer, T paper, int orientation, T printer) {
  record("KorvelExecWBPreviewW", "TTTTTiT", url, margins, header, footer, paper, orientation, printer);
  return result();
}

int KorvelExecWBPrintListW(T urls, int dialog, T margins, T header, T footer, T paper, int orientation,
                           int copies, T printer) {
  record("KorvelExecWBPrintListW", "TiTTTTiiT", urls, dialog, margins, header, footer, paper,
         orientation, copies, printer);
  return result();
}

int KorvelExecWBPreviewListW(T urls, T margins, T header, T footer, T paper, int orientation,
                             T printer) {
  record("KorvelExecWBPreviewListW", "TTTTTiT", urls, margins, header, footer, paper, orientation,
         printer);
  return result();
}

int KorvelExecWBPageSetupW(T margins, T paper, int orientation, T printer) {
  record("KorvelExecWBPageSetupW", "TTiT", margins, paper, orientation, printer);
  return result();
}

int KorvelGetMarginsW(int unit, wchar16 *buffer) {
  record("KorvelGetMarginsW", "i", unit);
  return answer("DEVKIT_RECORDER_MARGINS", buffer) ? result() : 0;
}

int KorvelGetPaperSizeW(int unit, wchar16 *buffer) {
  record("KorvelGetPaperSizeW", "i", unit);
  return answer("DEVKIT_RECORDER_PAPER_SIZE", buffer) ? result() : 0;
}

int KorvelGetPaperNameW(wchar16 *buffer) {
  record("KorvelGetPaperNameW", "");
  return answer("DEVKIT_RECORDER_PAPER_NAME", buffer) ? result() : 0;
}

int KorvelGetPrinterNameW(wchar16 *buffer) {
  record("KorvelGetPrinterNameW", "");
  return answer("DEVKIT_RECORDER_PRINTER", buffer) ? result() : 0;
}

int KorvelGetOrientation(void) {
  record("KorvelGetOrientation", "");
  return 2;
}

int KorvelGetCopies(void) {
  record("KorvelGetCopies", "");
  return 3;
}

#endif
