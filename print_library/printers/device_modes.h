// A printer's device mode in either of its two layouts: DEVMODEA, as the
// ANSI functions give it, and DEVMODEW, as the Unicode ones do. The wide
// layout's two names are WCHARs, so every member after the device name lies
// 32 bytes further on, and every member after the form name 64. What reads,
// checks or sets a member is written once, for both, by the member's offset
// in each layout.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/owners.h"
#include "platform/registry_value.h"
#include "platform/win.h"

// A 16-bit public member of the device mode, by its offset in each layout.
struct DevModeOffset {
  size_t ansi;
  size_t wide;

  template <typename DevMode>
  size_t In() const {
    static_assert(std::is_same<DevMode, DEVMODEA>::value || std::is_same<DevMode, DEVMODEW>::value,
                  "a device mode of either layout");
    return std::is_same<DevMode, DEVMODEA>::value ? ansi : wide;
  }
  size_t In(ValueForm form) const { return form == ValueForm::Utf16 ? wide : ansi; }
};
inline constexpr DevModeOffset kOrientationMember = {offsetof(DEVMODEA, dmOrientation),
                                                     offsetof(DEVMODEW, dmOrientation)};
inline constexpr DevModeOffset kPaperSizeMember = {offsetof(DEVMODEA, dmPaperSize), offsetof(DEVMODEW, dmPaperSize)};
inline constexpr DevModeOffset kCopiesMember = {offsetof(DEVMODEA, dmCopies), offsetof(DEVMODEW, dmCopies)};

// The layout a form's functions use.
template <ValueForm Form>
using DevModeOf = typename std::conditional<Form == ValueForm::Utf16, DEVMODEW, DEVMODEA>::type;

// Whether a device mode of `size` bytes holds the 16-bit public member at
// `offset`: inside the block and inside its public part (dmSize), past which
// a driver keeps its private bytes.
template <typename DevMode>
bool DevModeHasMember(const DevMode* dm, size_t size, size_t offset) {
  if (!dm || size < offsetof(DevMode, dmSize) + sizeof(dm->dmSize)) return false;
  const size_t public_size = dm->dmSize < size ? dm->dmSize : size;
  return public_size >= offset + sizeof(short);
}

// The pure step: how many bytes of a stored device mode at the start of
// `available` bytes are really there: its public part (dmSize, as far as the
// bytes reach) and, where the bytes hold it whole, its driver part; 0 when they
// do not even hold dmSize and dmDriverExtra. `has_driver_part` says whether the
// driver part is among them.
template <typename DevMode>
size_t StoredDevModeBytes(const DevMode* dm, size_t available, bool* has_driver_part) {
  *has_driver_part = false;
  if (!dm || available < offsetof(DevMode, dmDriverExtra) + sizeof(dm->dmDriverExtra)) return 0;
  const size_t public_size = dm->dmSize < available ? dm->dmSize : available;
  if (public_size == dm->dmSize && available - public_size >= dm->dmDriverExtra) {
    *has_driver_part = true;
    return public_size + dm->dmDriverExtra;
  }
  return public_size;
}

// The bytes of a spooler's block of `block_size` bytes from `at` to its end: 0
// where `at` lies outside it.
inline size_t BytesFrom(const void* block, size_t block_size, const void* at) {
  const auto* begin = static_cast<const BYTE*>(block);
  const auto* p = static_cast<const BYTE*>(at);
  if (!begin || p < begin || p >= begin + block_size) return 0;
  return static_cast<size_t>(begin + block_size - p);
}

// A copy of a stored device mode at the start of `available` bytes, in a new
// fixed block of `*size` bytes: the bytes really there (StoredDevModeBytes),
// claiming no more. Where its public part is cut short, dmSize says how much
// of it the copy holds; where its driver part is not there whole, the copy
// has none. An empty owner when the bytes do not even hold dmSize and
// dmDriverExtra (or no block is to be had). What a driver or the spooler is
// handed of a stored device mode, so that neither reads past the copy.
template <typename DevMode>
UniqueGlobal StoredDevModeCopy(const DevMode* dm, size_t available, size_t* size) {
  *size = 0;
  bool has_driver_part = false;
  const size_t bytes = StoredDevModeBytes(dm, available, &has_driver_part);
  if (bytes == 0) return UniqueGlobal();
  UniqueGlobal block = AllocZeroedBlock(bytes);
  if (!block) return block;
  DevMode* copy = BlockAs<DevMode>(block);
  std::memcpy(copy, dm, bytes);
  if (!has_driver_part) {
    copy->dmSize = static_cast<WORD>(bytes);
    copy->dmDriverExtra = 0;
  }
  *size = bytes;
  return block;
}

// A member of a device mode of either layout, `dm` being `size` bytes: true
// and its value where the device mode holds it.
bool ReadDevModeMember(const void* dm, size_t size, ValueForm form, const DevModeOffset& member, short* value);

// A device mode as a driver or a dialog gave it: a block of its exact size, in
// the layout of the functions that gave it.
class DeviceMode {
 public:
  DeviceMode() = default;
  DeviceMode(UniqueGlobal block, DWORD size, ValueForm form) : block_(std::move(block)), size_(size), form_(form) {}
  DeviceMode(DeviceMode&&) = default;
  DeviceMode& operator=(DeviceMode&&) = default;

  explicit operator bool() const { return static_cast<bool>(block_); }
  ValueForm form() const { return form_; }
  DWORD size() const { return size_; }
  const void* data() const { return block_.get(); }

  // The member's value: true where the device mode holds it.
  bool Member(const DevModeOffset& member, short* value) const {
    return ReadDevModeMember(block_.get(), size_, form_, member, value);
  }
  // Sets the member where the device mode holds it.
  bool SetMember(const DevModeOffset& member, short value);

 private:
  UniqueGlobal block_;
  DWORD size_ = 0;
  ValueForm form_ = ValueForm::CodePage;
};
