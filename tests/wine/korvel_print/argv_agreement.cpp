// The C runtime's argv and KorvelPrint's splitter of the same command line,
// side by side: each word of both on standard output, one a line, and exit
// code 0 when they agree. Test program only.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "print_command/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> runtime(argv + 1, argv + argc);
  std::vector<std::string> ours = SplitCommandLine(Utf8FromUtf16(GetCommandLineW()));
  ours.erase(ours.begin());
  for (const std::string& w : runtime) std::printf("runtime [%s]\n", w.c_str());
  for (const std::string& w : ours) std::printf("ours    [%s]\n", w.c_str());
  return runtime == ours ? 0 : 1;
}
