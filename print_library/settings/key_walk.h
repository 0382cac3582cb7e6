// The walk shared by the page-setup store, the version check and the request
// journal: open "Software" under a root with read and write access, then open
// or create each further level, closing each parent as soon as its child is
// open. Values are read and written through platform/registry_value.h.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"
#include "platform/owners.h"
#include "platform/registry_value.h"

constexpr REGSAM kReadWriteAccess = KEY_READ | KEY_WRITE;

// The key at the end of the walk, or an empty owner. `software_status`
// (optional) receives the result of opening "Software".
UniqueKey WalkFromSoftware(HKEY root, const std::vector<std::string>& levels,
                           LONG* software_status = nullptr);
