// The addresses of a print or preview call as the library is to get them:
// internet addresses as given, local file paths made absolute, and a list
// joined into the one text the list exports split.
#pragma once

#include <functional>
#include <string>
#include <vector>

// True for an address that starts with a scheme ("http:", "file:",
// "about:"): a letter, then letters, digits, "+", "-" or ".", then a colon,
// two characters at least before the colon so that a drive ("C:") is none.
bool HasScheme(const std::string& address);

// True when the list exports would take the address whole: it holds no
// blank and no semicolon, at which they split their text.
bool FitsInAddressList(const std::string& address);

// A file URL for an absolute path ("C:\My Pages\a.html" gives
// "file:///C:/My%20Pages/a.html", "\\host\share\a b.html" gives
// "file://host/share/a%20b.html"). Blanks, semicolons, percent and number
// signs are escaped; nothing else is changed.
std::string FileUrlFromPath(const std::string& path);

// Every address as the library is to get it: with a scheme unchanged, a
// local path through full_path (the platform's absolute path of it). In a
// list, a path that holds a blank or a semicolon becomes its file URL.
std::vector<std::string> LibraryAddresses(const std::vector<std::string>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path);

// The text of a list export: the addresses separated by blanks.
std::string AddressListText(const std::vector<std::string>& addresses);
