// The four print and preview exports and their pure steps.
#pragma once

#include <string>
#include <vector>

#include "print_library/exports/korvel_exports.h"
#include "print_library/request/apply.h"

// The print exports' printer name: at most 2047 bytes of it, trimmed.
std::string PrintPrinterName(const char* printer);

// The pages of an address list: maximal runs of bytes other than blank and
// semicolon, in order.
std::vector<std::string> SplitAddressList(const std::string& list);

// What a request of the process starts from: the browser's version the last
// version check found, and what the page-setup dialog and the queries
// remembered.
RequestContext ProcessRequestContext();

// The upgrade message of the preview exports.
extern const char kPreviewUpgradeMessage[];
