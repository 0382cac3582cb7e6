// Profile entries and printer blocks: the default-printer entry's name, the
// "devices" entry's driver and port, and DEVNAMES blocks built and read back,
// or read from any bytes at all.
#include <vector>

#include "print_library/exports/page_setup_export.h"
#include "print_library/printers/printers.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any bytes as a DEVNAMES block: the name never reaches past the block.
  const std::string from_block = DeviceNameFromDevNames(data, size);
  FUZZ_CHECK(from_block.size() <= size);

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
  return 0;
}
