// The snapshot program's command line: the tail is always a part of the line
// that ends where it ends, and never starts with a character of code 32 or below.
#include <cstring>
#include <string>

#include "snapshot/glimmo.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const std::string raw = in.Rest();
  const std::string line = raw.substr(0, raw.find('\0'));
  const char* start = line.c_str();
  const char* tail = CommandLineTail(start);
  FUZZ_CHECK(tail != nullptr);
  FUZZ_CHECK(tail >= start && tail <= start + line.size());
  if (*tail) FUZZ_CHECK(static_cast<unsigned char>(*tail) > 32);
  FUZZ_CHECK(std::strlen(tail) == line.size() - static_cast<size_t>(tail - start));
  return 0;
}
