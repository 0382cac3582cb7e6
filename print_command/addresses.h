// The addresses of a print or preview call as the library is to get them:
// internet addresses as given, local file paths made absolute. Each address
// is a request of its own, so nothing in one needs escaping.
#pragma once

#include <functional>
#include <string>
#include <vector>

// True for an address that starts with a scheme ("http:", "file:",
// "about:"): a letter, then letters, digits, "+", "-" or ".", then a colon,
// two characters at least before the colon so that a drive ("C:") is none.
bool HasScheme(const std::string& address);

// Every address as the library is to get it: with a scheme unchanged, a
// local path through full_path (the platform's absolute path of it), blanks
// and all.
std::vector<std::string> LibraryAddresses(const std::vector<std::string>& addresses,
                                          const std::function<std::string(const std::string&)>& full_path);
