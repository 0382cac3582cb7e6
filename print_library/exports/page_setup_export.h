// KorvelExecWBPageSetup: the system's page-setup dialog, opened on the
// caller's values (or what the library remembers, or what the browser and the
// printer say); its choices become the remembered settings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "print_library/exports/korvel_exports.h"

// Driver and port of a printer's entry in profile section "devices": the first
// and second tokens, tokens being separated by runs of commas and blanks.
struct DevicesEntry {
  std::string driver;
  std::string port;
};
DevicesEntry ParseDevicesEntry(const std::string& entry);

// The bytes of a DEVNAMES block: four 16-bit offsets (driver at 8, then device,
// then port; wDefault 0) and the three names, each ending with its zero byte;
// exactly the three lengths plus 11 bytes. Empty when an offset would not fit
// in 16 bits.
std::vector<unsigned char> BuildDevNames(const std::string& driver, const std::string& device,
                                         const std::string& port);

// The device name of a DEVNAMES block of `size` bytes: up to its zero byte or
// the block's end; empty when the offset lies outside the block.
std::string DeviceNameFromDevNames(const unsigned char* block, size_t size);
