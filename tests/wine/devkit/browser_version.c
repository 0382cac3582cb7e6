/* Sets the browser version that Korvel's version check reads, and puts the
 * previous one back, for hosts that cannot do it themselves:
 *
 *   browser_version set TEXT SAVEFILE    remember the current value in SAVEFILE, write TEXT
 *   browser_version restore SAVEFILE     put the remembered value back (or remove it)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static const char key_path[] = "Software\\Microsoft\\Internet Explorer\\Version Vector";

int main(int argc, char **argv) {
  HKEY key;
  if (argc == 4 && strcmp(argv[1], "set") == 0) {
    char old[256];
    DWORD size = sizeof old - 1, type = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key, NULL))
      return 2;
    LONG found = RegQueryValueExA(key, "IE", NULL, &type, (BYTE *)old, &size);
    FILE *save = fopen(argv[3], "wb");
    if (!save) {
      RegCloseKey(key);
      return 3;
    }
    if (found == ERROR_SUCCESS) {
      old[size] = 0;
      fprintf(save, "%lu\n%s", (unsigned long)type, old);
    }
    fclose(save);
    LONG written = RegSetValueExA(key, "IE", 0, REG_SZ, (const BYTE *)argv[2], (DWORD)strlen(argv[2]) + 1);
    RegCloseKey(key);
    return written == ERROR_SUCCESS ? 0 : 4;
  }
  if (argc == 3 && strcmp(argv[1], "restore") == 0) {
    char saved[300] = "";
    FILE *save = fopen(argv[2], "rb");
    if (!save) return 3;
    size_t n = fread(saved, 1, sizeof saved - 1, save);
    fclose(save);
    saved[n] = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, KEY_WRITE, &key)) return 2;
    LONG done;
    char *text = strchr(saved, '\n');
    if (n == 0 || !text) {
      done = RegDeleteValueA(key, "IE");
    } else {
      DWORD type = (DWORD)strtoul(saved, NULL, 10);
      text++;
      done = RegSetValueExA(key, "IE", 0, type, (const BYTE *)text, (DWORD)strlen(text) + 1);
    }
    RegCloseKey(key);
    DeleteFileA(argv[2]);
    return done == ERROR_SUCCESS ? 0 : 4;
  }
  fprintf(stderr, "usage: browser_version set TEXT SAVEFILE | restore SAVEFILE\n");
  return 1;
}
