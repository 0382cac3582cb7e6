// The walks down from "Software" under a root, closing each parent as soon as
// its child is open: one that opens or creates each level with read and write
// access (the page-setup store, under the user's own root), and one that only
// opens, with the access asked for (the version check, which reads one value
// of the machine's part of the registry, where a user who is not an
// administrator may not write). Values are read and written through
// platform/registry_value.h.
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

// The same walk creating nothing: every level, "Software" included, opened
// with `access`; a level that is missing or cannot be opened ends it with an
// empty owner.
UniqueKey OpenFromSoftware(HKEY root, const std::vector<std::string>& levels, REGSAM access,
                           LONG* software_status = nullptr);
