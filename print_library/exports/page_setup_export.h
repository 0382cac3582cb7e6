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

// The bytes of a DEVNAMES block of `Char`s (char for the ANSI dialog, WCHAR
// for the Unicode one): four 16-bit offsets counting characters (driver
// right after them, then device, then port; wDefault 0) and the three names,
// each ending with its zero; exactly the three lengths plus 11 characters of
// the ANSI kind (8 bytes of offsets, three zeros), or of WCHARs 4 and three.
// Empty when an offset would not fit in 16 bits.
template <typename Char>
std::vector<unsigned char> BuildDevNamesOf(const std::basic_string<Char>& driver, const std::basic_string<Char>& device,
                                           const std::basic_string<Char>& port);
inline std::vector<unsigned char> BuildDevNames(const std::string& driver, const std::string& device,
                                                const std::string& port) {
  return BuildDevNamesOf<char>(driver, device, port);
}

// The device name of a DEVNAMES block of `Char`s, `size` bytes long: up to
// its zero or the block's end; empty when the offset lies outside the block.
template <typename Char>
std::basic_string<Char> DeviceNameFromDevNamesOf(const unsigned char* block, size_t size);
inline std::string DeviceNameFromDevNames(const unsigned char* block, size_t size) {
  return DeviceNameFromDevNamesOf<char>(block, size);
}
