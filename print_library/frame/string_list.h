// The library's string lists (the saved setting names and values of a request).
#pragma once

#include <string>
#include <vector>

using StringList = std::vector<std::string>;
