#include "print_command/addresses.h"

#include "platform/ascii.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':'; }
bool IsShare(const std::string& path) { return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]); }

// "C:" of "C:\lists\", "\\server\share" of "\\server\share\lists\"; "" when the folder has neither.
std::string RootOf(const std::string& folder) {
  if (HasDrive(folder)) return folder.substr(0, 2);
  if (!IsShare(folder)) return "";
  size_t end = 2;
  for (int part = 0; part < 2 && end < folder.size(); ++part) {
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    if (part == 0 && end < folder.size()) ++end;
  }
  return folder.substr(0, end);
}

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

std::string FolderOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string JoinListPath(const std::string& folder, const std::string& entry) {
  if (folder.empty() || HasDrive(entry) || IsShare(entry)) return entry;
  if (!entry.empty() && IsSeparator(entry[0])) return RootOf(folder) + entry;
  return folder + entry;
}

std::vector<std::string> LibraryAddresses(const std::vector<GivenAddress>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path) {
  std::vector<std::string> out;
  for (const GivenAddress& a : addresses) {
    if (HasScheme(a.text)) {
      out.push_back(a.text);
      continue;
    }
    out.push_back(full_path(JoinListPath(a.folder, a.text)));
  }
  return out;
}
