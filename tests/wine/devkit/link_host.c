/* A C host linked against libKorvel.a and libDrubel.a (no GetProcAddress for
 * the exports it calls): the import libraries bind the header's decorated
 * stdcall names, those of the Unicode entries (the same @N as their ANSI
 * twins) among them, and VediFile's cdecl name to the DLLs' plain exports.
 * The expected values come from the platform itself: the profile's default
 * printer and that printer's device mode. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <winspool.h>

#include "korvel.h"
#include "drubel.h"

/* Runs a series of tests that call the Korvel and Drubel exports and compares what they return
   with values read directly from Windows: the profile's default printer, its device mode, and
   registry values written here. A failed check prints its place and adds to the shared failure
   counter, and the test carries on. The main function first sets the browser version, then fills
   the printer name and device mode that the printer tests depend on, runs those tests, and
   restores the version last. The exit code is 1 if the counter is not zero. */
static int failures;

/* A failed check does not leave the calling function, so a test that cannot go on without the
   condition has to test it again and return itself. The do/while (0) makes the macro one
   statement, which keeps it valid as the unbraced body of an if or a for. */
#define CHECK(cond)                                                         \
  do {                                                                      \
    if (!(cond)) {                                                          \
      printf("  FAILED %s:%d: %s\n", __FILE__, __LINE__, #cond);            \
      failures++;                                                           \
    }                                                                       \
  } while (0)
/* Both sides are evaluated once, into locals, so a call with side effects can be passed and its
   result still printed. They are compared as long, which is 32 bits on Windows; a pointer-sized
   result is narrowed to that. */
#define CHECK_INT(expected, actual)                                         \
  do {                                                                      \
    long e_ = (long)(expected), a_ = (long)(actual);                        \
    if (e_ != a_) {                                                         \
      printf("  FAILED %s:%d: %s is %ld, expected %ld\n", __FILE__, __LINE__, \
             #actual, a_, e_);                                              \
      failures++;                                                           \
    }                                                                       \
  } while (0)
/* Neither text may be null, since both go straight to strcmp. The comparison is exact, including
   case and leading zeros. */
#define CHECK_STR(expected, actual)                                         \
  do {                                                                      \
    const char *e_ = (expected), *a_ = (actual);                            \
    if (strcmp(e_, a_) != 0) {                                              \
      printf("  FAILED %s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__,    \
             __LINE__, #actual, a_, e_);                                    \
      failures++;                                                           \
    }                                                                       \
  } while (0)

/* A UTF-16 text against the expected text in the code page. */
#define CHECK_WIDE(expected, actual)                                        \
  do {                                                                      \
    const char *e_ = (expected);                                            \
    WCHAR wide_[1024];                                                      \
    char shown_[3072];                                                      \
    MultiByteToWideChar(CP_ACP, 0, e_, -1, wide_, 1024);                    \
    if (lstrcmpW(wide_, (actual)) != 0) {                                   \
      WideCharToMultiByte(CP_UTF8, 0, (actual), -1, shown_, sizeof shown_, NULL, NULL); \
      printf("  FAILED %s:%d: %s is \"%s\" (UTF-8), expected \"%s\"\n", __FILE__, \
             __LINE__, #actual, shown_, e_);                                \
      failures++;                                                           \
    }                                                                       \
  } while (0)

/* The counter runs across the whole program, so a test's own verdict comes from comparing it
   before and after the call: if it was 2 and is still 2, the test is ok even though earlier ones
   failed. */
static void run(const char *name, void (*test)(void)) {
  int before = failures;
  test();
  printf("%s %s\n", failures == before ? "ok  " : "FAIL", name);
}

static void dummy_returns_zero(void) { CHECK_INT(0, KorvelDummy()); }

/* These entries are looked up by name at run time, unlike the Korvel functions called directly in
   the other tests. The library is expected to refuse an arbitrary class, and to report success for
   registration and for being unloadable. */
static void com_entries_bound_by_name_serve_no_class(void) {
  typedef HRESULT(WINAPI * GetClassObjectFn)(REFCLSID, REFIID, LPVOID *);
  typedef HRESULT(WINAPI * NoArgumentFn)(void);
  /* Loaded already: the import of KorvelDummy made the loader map it. */
  HMODULE korvel = GetModuleHandleA("Korvel.dll");
  CHECK(korvel != NULL);
  /* The check above only records the failure; without this return GetProcAddress would be asked
     about a null module. */
  if (!korvel) return;
  GetClassObjectFn get_class_object = (GetClassObjectFn)GetProcAddress(korvel, "DllGetClassObject");
  NoArgumentFn can_unload = (NoArgumentFn)GetProcAddress(korvel, "DllCanUnloadNow");
  NoArgumentFn register_server = (NoArgumentFn)GetProcAddress(korvel, "DllRegisterServer");
  CHECK(get_class_object && can_unload && register_server);
  if (!get_class_object || !can_unload || !register_server) return;
  static const GUID some_class = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  /* This is the standard identifier of IClassFactory, the interface normally requested from
     DllGetClassObject, so the refusal concerns the class and not an odd interface. */
  static const GUID class_factory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  /* Starts as a non-null address so that the later null check proves the call cleared the result.
     Had it started as null, a library that left it untouched would pass too. */
  void *object = &failures;
  CHECK_INT(CLASS_E_CLASSNOTAVAILABLE, get_class_object(&some_class, &class_factory, &object));
  CHECK(object == NULL);
  CHECK_INT(S_OK, register_server());
  CHECK_INT(S_OK, can_unload());
}

static void vedi_file_gives_the_shells_error_for_a_missing_file(void) {
  /* The error arrives in the HINSTANCE result itself, as with ShellExecute, where small numbers
     stand for errors; hence the cast to an integer before comparing with ERROR_FILE_NOT_FOUND,
     which is 2. */
  CHECK_INT(ERROR_FILE_NOT_FOUND, (INT_PTR)VediFile("C:\\windows\\devkit-no-such-file.txt"));
  /* cdecl: called many times in a row, the caller keeps its stack balanced. */
  int i;
  for (i = 0; i < 1000; i++) CHECK_INT(ERROR_FILE_NOT_FOUND, (INT_PTR)VediFile("C:\\windows\\devkit-no-such-file.txt"));
}

/* The code is compared with dmPaperSize of the device mode, and the name with the text that the
   library returns, so the spelling matters. */
struct Paper {
  int code;
  const char *name;
  int width, height; /* thousandths of an inch, portrait */
};
static const struct Paper papers[] = {
    {1, "Letter", 8500, 11000}, {5, "Legal", 8500, 14000}, {8, "A3", 11690, 16540},
    {9, "A4", 8270, 11690},     {11, "A5", 5830, 8270},
};

static char default_printer[256];
/* Filled by read_platform_printer and kept for the rest of the process. The tests that read it do
   so without a null check, so they may run only after that function has returned 1. */
static DEVMODEA *device_mode;

/* The default printer's name from the profile, and its current device mode. */
static int read_platform_printer(void) {
  /* The profile entry has the form name,driver,port, and the name is what precedes the first
     comma: "Office,winspool,LPT1:" gives "Office". With no default printer the entry is empty and
     the function returns 0 before opening anything. */
  char entry[256];
  GetProfileStringA("windows", "device", "", entry, sizeof entry);
  char *comma = strchr(entry, ',');
  if (comma) *comma = 0;
  lstrcpynA(default_printer, entry, sizeof default_printer);
  HANDLE printer = NULL;
  if (!default_printer[0] || !OpenPrinterA(default_printer, &printer, NULL)) return 0;
  /* With mode 0 the call returns the number of bytes needed. A driver may append private data to
     the public structure, so sizeof(DEVMODEA) might be too small for the second call. */
  LONG size = DocumentPropertiesA(NULL, printer, default_printer, NULL, NULL, 0);
  if (size > 0) {
    device_mode = (DEVMODEA *)calloc(1, size);
    if (DocumentPropertiesA(NULL, printer, default_printer, device_mode, NULL, DM_OUT_BUFFER) != IDOK) {
      free(device_mode);
      /* Back to null after the free, because the return value below is taken from this pointer. */
      device_mode = NULL;
    }
  }
  ClosePrinter(printer);
  return device_mode != NULL;
}

/* Returns null for a paper outside the table, after printing its code. The callers count that as a
   failure and stop, since they would have no expected text. */
static const struct Paper *platform_paper(void) {
  size_t i;
  for (i = 0; i < sizeof papers / sizeof papers[0]; i++)
    if (papers[i].code == device_mode->dmPaperSize) return &papers[i];
  printf("  the default printer's paper code %d is not one this test knows\n", device_mode->dmPaperSize);
  return NULL;
}

/* A buffer of the header's size inside guard bytes: the text fits, nothing
 * beyond the buffer is written. */
#define GUARDED(name, size) \
  char name##_block[(size) + 16]; \
  char *name = name##_block + 8; \
  memset(name##_block, 0xCC, sizeof name##_block)
/* The buffer starts 8 bytes into the block, so for a size of 32 the guards are bytes 0 to 7 and 40
   to 47. The cast is needed where char is signed: 0xCC would otherwise read as -52 and never equal
   0xCC. */
static int guards_intact(const char *block, size_t size) {
  size_t i;
  for (i = 0; i < 8; i++)
    if ((unsigned char)block[i] != 0xCC || (unsigned char)block[size + 8 + i] != 0xCC) return 0;
  return 1;
}
/* The same for the Unicode entries: a buffer of the header's size in WCHARs. */
#define GUARDED_W(name, size) \
  WCHAR name##_block[(size) + 16]; \
  WCHAR *name = name##_block + 8; \
  memset(name##_block, 0xCC, sizeof name##_block)
/* The size counts WCHARs, not bytes. Filling by bytes with 0xCC makes each untouched WCHAR 0xCCCC,
   and WCHAR is unsigned, so no cast is needed. */
static int guards_intact_w(const WCHAR *block, size_t size) {
  size_t i;
  for (i = 0; i < 8; i++)
    if (block[i] != 0xCCCC || block[size + 8 + i] != 0xCCCC) return 0;
  return 1;
}

static void printer_name_is_the_default_printer(void) {
  GUARDED(name, KORVEL_PRINTER_NAME_BUFFER);
  CHECK_INT(1, KorvelGetPrinterName(name));
  CHECK_STR(default_printer, name);
  CHECK(guards_intact(name_block, KORVEL_PRINTER_NAME_BUFFER));
  GUARDED_W(wide, KORVEL_PRINTER_NAME_BUFFER);
  CHECK_INT(1, KorvelGetPrinterNameW(wide));
  CHECK_WIDE(default_printer, wide);
  CHECK(guards_intact_w(wide_block, KORVEL_PRINTER_NAME_BUFFER));
}

static void paper_name_is_the_default_printers_paper(void) {
  const struct Paper *paper = platform_paper();
  CHECK(paper != NULL);
  if (!paper) return;
  GUARDED(name, KORVEL_PAPER_NAME_BUFFER);
  CHECK_INT(1, KorvelGetPaperName(name));
  CHECK_STR(paper->name, name);
  CHECK(guards_intact(name_block, KORVEL_PAPER_NAME_BUFFER));
  GUARDED_W(wide, KORVEL_PAPER_NAME_BUFFER);
  CHECK_INT(1, KorvelGetPaperNameW(wide));
  CHECK_WIDE(paper->name, wide);
  CHECK(guards_intact_w(wide_block, KORVEL_PAPER_NAME_BUFFER));
}

static void paper_size_is_the_papers_in_its_orientation(void) {
  const struct Paper *paper = platform_paper();
  CHECK(paper != NULL);
  if (!paper) return;
  /* Any orientation other than portrait counts as landscape and swaps the two sides. */
  int portrait = device_mode->dmOrientation == DMORIENT_PORTRAIT;
  char expected[32];
  /* Thousandths of an inch divided by 10 give hundredths, padded to six digits. A4 in portrait,
     8270 by 11690, gives "000827|001169"; in landscape, "001169|000827". */
  snprintf(expected, sizeof expected, "%.6d|%.6d", (portrait ? paper->width : paper->height) / 10,
           (portrait ? paper->height : paper->width) / 10);
  GUARDED(size, KORVEL_PAPER_SIZE_BUFFER);
  CHECK_INT(1, KorvelGetPaperSize(KORVEL_UNIT_HUNDREDTHS_INCH, size));
  CHECK_STR(expected, size);
  CHECK(guards_intact(size_block, KORVEL_PAPER_SIZE_BUFFER));
  GUARDED_W(wide, KORVEL_PAPER_SIZE_BUFFER);
  CHECK_INT(1, KorvelGetPaperSizeW(KORVEL_UNIT_HUNDREDTHS_INCH, wide));
  CHECK_WIDE(expected, wide);
  CHECK(guards_intact_w(wide_block, KORVEL_PAPER_SIZE_BUFFER));
}

static void orientation_and_copies_are_the_printers(void) {
  CHECK_INT(device_mode->dmOrientation, KorvelGetOrientation());
  CHECK_INT(device_mode->dmCopies, KorvelGetCopies());
}

/* The browser's page-setup margins, set for this process's first margins
 * query and put back afterwards. */
static const char *margin_names[4] = {"margin_left", "margin_right", "margin_top", "margin_bottom"};
static void margins_come_from_the_browsers_page_setup(void) {
  static const char *texts[4] = {"0.750000", "0.750000", "0.500000", "1.000000"};
  char saved[4][64];
  DWORD saved_size[4];
  BOOL existed[4];
  HKEY key;
  int i;
  CHECK_INT(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\PageSetup",
                                           0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key, NULL));
  for (i = 0; i < 4; i++) {
    /* The size is both input and output: capacity before the query, bytes stored after it. It is
       kept per margin because the restore loop writes back exactly that many bytes. */
    saved_size[i] = sizeof saved[i];
    existed[i] = RegQueryValueExA(key, margin_names[i], NULL, NULL, (BYTE *)saved[i], &saved_size[i]) == ERROR_SUCCESS;
    RegSetValueExA(key, margin_names[i], 0, REG_SZ, (const BYTE *)texts[i], (DWORD)strlen(texts[i]) + 1);
  }
  GUARDED(margins, KORVEL_MARGINS_BUFFER);
  CHECK_INT(1, KorvelGetMargins(KORVEL_UNIT_HUNDREDTHS_INCH, margins));
  CHECK_STR("000075|000075|000050|000100", margins);
  CHECK(guards_intact(margins_block, KORVEL_MARGINS_BUFFER));
  CHECK_INT(1, KorvelGetMargins(KORVEL_UNIT_TENTHS_MM, margins));
  /* 0.75 inch is 190.5 tenths of a millimetre and is expected as 190, with the half dropped; 0.5
     and 1 inch convert exactly, to 127 and 254. */
  CHECK_STR("000190|000190|000127|000254", margins);
  {
    GUARDED_W(wide, KORVEL_MARGINS_BUFFER);
    CHECK_INT(1, KorvelGetMarginsW(KORVEL_UNIT_HUNDREDTHS_INCH, wide));
    CHECK_WIDE("000075|000075|000050|000100", wide);
    CHECK(guards_intact_w(wide_block, KORVEL_MARGINS_BUFFER));
  }
  /* Reached even when checks above failed, because they do not return. A margin that had no value
     before is deleted, not left with the test's text. */
  for (i = 0; i < 4; i++) {
    if (existed[i]) RegSetValueExA(key, margin_names[i], 0, REG_SZ, (const BYTE *)saved[i], saved_size[i]);
    else RegDeleteValueA(key, margin_names[i]);
  }
  RegCloseKey(key);
}

/* The queries answer from the printer unless the browser is exactly 5.5:
 * the test runs them with version 6.0 and puts the previous text back. */
static char saved_version[64];
static DWORD saved_version_size;
static BOOL version_existed;
static const char *version_key = "Software\\Microsoft\\Internet Explorer\\Version Vector";
/* Saves the current value and its size before overwriting it, so it must run once, ahead of
   restore_browser_version; a second call would save "6.0000" as the previous text. */
static void set_browser_version(void) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, version_key, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key, NULL))
    return;
  saved_version_size = sizeof saved_version;
  version_existed = RegQueryValueExA(key, "IE", NULL, NULL, (BYTE *)saved_version, &saved_version_size) == ERROR_SUCCESS;
  /* The 7 bytes are the six characters and the terminating zero, which REG_SZ data should include. */
  RegSetValueExA(key, "IE", 0, REG_SZ, (const BYTE *)"6.0000", 7);
  RegCloseKey(key);
}
static void restore_browser_version(void) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, version_key, 0, KEY_WRITE, &key)) return;
  if (version_existed) RegSetValueExA(key, "IE", 0, REG_SZ, (const BYTE *)saved_version, saved_version_size);
  else RegDeleteValueA(key, "IE");
  RegCloseKey(key);
}

int main(void) {
  run("dummy_returns_zero", dummy_returns_zero);
  run("com_entries_bound_by_name_serve_no_class", com_entries_bound_by_name_serve_no_class);
  run("vedi_file_gives_the_shells_error_for_a_missing_file", vedi_file_gives_the_shells_error_for_a_missing_file);
  /* Has to come before the printer queries below, whose answers depend on the version. */
  set_browser_version();
  /* A machine without a usable default printer fails the run instead of skipping the printer
     tests, so a pass means that they ran. */
  if (!read_platform_printer()) {
    printf("FAIL no default printer with a device mode in this environment\n");
    failures++;
  } else {
    printf("default printer %s, paper %d, orientation %d, copies %d\n", default_printer,
           device_mode->dmPaperSize, device_mode->dmOrientation, device_mode->dmCopies);
    run("printer_name_is_the_default_printer", printer_name_is_the_default_printer);
    run("paper_name_is_the_default_printers_paper", paper_name_is_the_default_printers_paper);
    run("paper_size_is_the_papers_in_its_orientation", paper_size_is_the_papers_in_its_orientation);
    run("orientation_and_copies_are_the_printers", orientation_and_copies_are_the_printers);
    run("margins_come_from_the_browsers_page_setup", margins_come_from_the_browsers_page_setup);
  }
  /* Placed after both branches so that the version is put back when no printer was found as well. */
  restore_browser_version();
  printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
