// The addresses of a print or preview call as the library is to get them:
// internet addresses as given, local file paths made absolute (against the
// current folder, or a --from list's own folder). Each address is a request
// of its own, so nothing in one needs escaping.
#pragma once

#include <functional>
#include <string>
#include <vector>

// True for an address that starts with a scheme ("http:", "file:",
// "about:"): a letter, then letters, digits, "+", "-" or ".", then a colon,
// two characters at least before the colon so that a drive ("C:") is none.
bool HasScheme(const std::string& address);

// An address as the call names it, and where it was named.
struct GivenAddress {
  std::string text;    // as the command line or the list gives it
  std::string origin;  // "" the command line, else "--from C:\lists\tonight.txt line 3"
  std::string folder;  // a relative path's folder, with its trailing separator; "" the current folder
};

// The folder of a path, with its trailing backslash or slash ("" for a bare name).
std::string FolderOf(const std::string& path);

// A list's entry joined to the list's folder: an absolute path (a drive's
// "C:\", a share's "\\server\share", "//server/share") and a drive-relative
// one ("D:page.html") as they are; one from the root ("\pages\a.html") on
// the folder's drive or share; any other after the folder.
std::string JoinListPath(const std::string& folder, const std::string& entry);

// Every address as the library is to get it: with a scheme unchanged, a
// local path joined to its folder and through full_path (the platform's
// absolute path of it), blanks and all.
std::vector<std::string> LibraryAddresses(const std::vector<GivenAddress>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path);
