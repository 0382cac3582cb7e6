#include "print_command/addresses.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool HasScheme(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon < 2 || !IsLetter(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool FitsInAddressList(const std::string& address) { return address.find_first_of(" ;") == std::string::npos; }

std::string FileUrlFromPath(const std::string& path) {
  std::string rest = path;
  std::string url = "file:///";
  if (rest.size() >= 2 && (rest[0] == '\\' || rest[0] == '/') && (rest[1] == '\\' || rest[1] == '/')) {
    url = "file://";  // a UNC path: its host follows
    rest = rest.substr(2);
  }
  for (char c : rest) {
    switch (c) {
      case '\\': url += '/'; break;
      case ' ': url += "%20"; break;
      case ';': url += "%3B"; break;
      case '%': url += "%25"; break;
      case '#': url += "%23"; break;
      default: url += c;
    }
  }
  return url;
}

std::vector<std::string> LibraryAddresses(const std::vector<std::string>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path) {
  std::vector<std::string> out;
  for (const std::string& a : addresses) {
    if (HasScheme(a)) {
      out.push_back(a);
      continue;
    }
    std::string path = full_path(a);
    if (addresses.size() > 1 && !FitsInAddressList(path)) path = FileUrlFromPath(path);
    out.push_back(path);
  }
  return out;
}

std::string AddressListText(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& a : addresses) text += (text.empty() ? "" : " ") + a;
  return text;
}
