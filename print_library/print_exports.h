// The four print and preview exports and their pure steps.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"

extern "C" {
int WINAPI KorvelExecWBPrint(const char* url, int show_print_dialog, const char* margins,
                             const char* header, const char* footer, const char* paper_name,
                             int orientation, int copies, const char* printer);
int WINAPI KorvelExecWBPreview(const char* url, const char* margins, const char* header,
                               const char* footer, const char* paper_name, int orientation,
                               const char* printer);
int WINAPI KorvelExecWBPrintList(const char* url_list, int show_print_dialog,
                                 const char* margins, const char* header, const char* footer,
                                 const char* paper_name, int orientation, int copies,
                                 const char* printer);
int WINAPI KorvelExecWBPreviewList(const char* url_list, const char* margins,
                                   const char* header, const char* footer,
                                   const char* paper_name, int orientation,
                                   const char* printer);
}

// The print exports' printer name: at most 2047 bytes of it, cut at its first
// byte of 0x80 or above, then trimmed.
std::string PrintPrinterName(const char* printer);

// The pages of an address list: maximal runs of bytes other than blank and
// semicolon, in order.
std::vector<std::string> SplitAddressList(const std::string& list);

// The upgrade message of the preview exports.
extern const char kPreviewUpgradeMessage[];
