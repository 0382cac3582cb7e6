/*
 * Sorts addresses by their text alone: those that begin with a scheme pass through untouched, the
 * others go to the caller's path function, and the result keeps the order and count of the input.
 */
#include "print_command/addresses.h"

#include "platform/ascii.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool HasScheme(const std::string& address) {
  const size_t colon = address.find(':');
  // The length test comes before address[0] is read, so an empty text is never indexed.
  if (colon == std::string::npos || colon < 2 || !IsLetter(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::vector<std::string> LibraryAddresses(const std::vector<std::string>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path) {
  std::vector<std::string> out;
  for (const std::string& a : addresses) {
    if (HasScheme(a)) {
      out.push_back(a);
      continue;
    }
    out.push_back(full_path(a));
  }
  return out;
}
