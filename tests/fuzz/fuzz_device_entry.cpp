// Profile entries and printer blocks: the default-printer entry's name, the
// "devices" entry's driver and port, and DEVNAMES blocks built and read back,
// or read from any bytes at all.
#include <vector>

#include "print_library/exports/page_setup_export.h"
#include "platform/utf.h"
#include "print_library/printers/printers.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any bytes as a DEVNAMES block of either form: the name never reaches
  // past the block.
  const std::string from_block = DeviceNameFromDevNames(data, size);
  FUZZ_CHECK(from_block.size() <= size);
  const WideText from_wide_block = DeviceNameFromDevNamesOf<WCHAR>(data, size);
  FUZZ_CHECK(from_wide_block.size() * sizeof(WCHAR) <= size);

  FuzzInput in(data, size);
  const std::string raw = in.Rest();
  const std::string entry = raw.substr(0, raw.find('\0'));

  const std::string name = PrinterNameFromDeviceEntry(entry);
  FUZZ_CHECK(entry.compare(0, name.size(), name) == 0);

  const DevicesEntry parsed = ParseDevicesEntry(entry);
  FUZZ_CHECK(parsed.driver.size() + parsed.port.size() <= entry.size());
  FUZZ_CHECK(parsed.driver.find_first_of(", ") == std::string::npos);
  FUZZ_CHECK(parsed.port.find_first_of(", ") == std::string::npos);

  // The block of driver, device and port gives the device back.
  const size_t third = entry.size() / 3;
  const std::string driver = entry.substr(0, third), device = entry.substr(third, third),
                    port = entry.substr(2 * third);
  const std::vector<unsigned char> block = BuildDevNames(driver, device, port);
  if (!block.empty()) {
    FUZZ_CHECK(block.size() == driver.size() + device.size() + port.size() + 11);
    FUZZ_CHECK(DeviceNameFromDevNames(block.data(), block.size()) == device);
  }
  // And in WCHARs, the texts taken as UTF-8.
  const WideText wide_driver = Utf16FromUtf8(driver), wide_device = Utf16FromUtf8(device),
                 wide_port = Utf16FromUtf8(port);
  const std::vector<unsigned char> wide_block = BuildDevNamesOf<WCHAR>(wide_driver, wide_device, wide_port);
  if (!wide_block.empty()) {
    FUZZ_CHECK(wide_block.size() == 2 * (wide_driver.size() + wide_device.size() + wide_port.size() + 7));
    const WideText back = DeviceNameFromDevNamesOf<WCHAR>(wide_block.data(), wide_block.size());
    // The name up to its first zero.
    FUZZ_CHECK(back == wide_device.substr(0, wide_device.find(WCHAR(0))));
  }
  return 0;
}
