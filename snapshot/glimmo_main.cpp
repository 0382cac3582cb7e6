// Program entry of Glimmo.exe. The command line's tail is taken by the
// program's own rule from the full command line.
#include "snapshot/run.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  try {
    RunGlimmo(instance, GetCommandLineA());
  } catch (...) {
  }
  return 0;
}
