// A registry value as stored (its type and its bytes) and its text: the one
// way every deliverable reads a value, and writes one back byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/win.h"

struct RegistryData {
  DWORD type = REG_NONE;
  std::string bytes;
  bool operator==(const RegistryData& o) const { return type == o.type && bytes == o.bytes; }
  bool operator!=(const RegistryData& o) const { return !(*this == o); }
  // The data up to the first zero byte, whatever the type.
  std::string Text() const { return bytes.substr(0, bytes.find('\0')); }
  // A REG_SZ value holding `text` (up to its first zero byte) and one zero byte.
  static RegistryData Sz(const std::string& text) {
    RegistryData d;
    d.type = REG_SZ;
    d.bytes.assign(text.c_str(), std::strlen(text.c_str()) + 1);
    return d;
  }
};

// How a value's bytes were read, and so how they are written back.
enum class ValueForm : uint32_t {
  CodePage = 0,  // through the ANSI functions: its texts in the system's code page
  Utf16 = 1,     // through the Unicode functions: as stored, its texts in UTF-16
};

// A value's data as read, with their form: written back by the functions of
// that form, it comes back exactly as it was, whatever its script.
struct StoredValue : RegistryData {
  ValueForm form = ValueForm::CodePage;

  StoredValue() = default;
  StoredValue(const RegistryData& data, ValueForm value_form = ValueForm::CodePage)  // NOLINT: a value read
      : RegistryData(data), form(value_form) {}
  bool operator==(const StoredValue& o) const { return form == o.form && RegistryData::operator==(o); }
  bool operator!=(const StoredValue& o) const { return !(*this == o); }
};

// Whether a value's type holds text (which the ANSI functions convert).
inline bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Whether a value exists and, when it does, whether its data could be fetched.
enum class ValueRead { Missing, Read, Unreadable };

// The size is asked first, then the data fetched into a buffer of that size,
// given by `buffer.Allocate(bytes)` (null when there is no memory for it).
// On Read, `*type` and `*got` tell what was fetched. `size_status`
// (optional) receives the result of the size query: why a value is Missing.
// Buffers of two kinds: a std::vector for the library, a plain heap block
// for the programs that carry no string machinery.
template <typename Buffer>
ValueRead QueryValueInto(HKEY key, LPCSTR name, Buffer& buffer, DWORD* type, DWORD* got,
                         LONG* size_status = nullptr) {
  *type = 0;
  *got = 0;
  DWORD size = 0;
  const LONG sized = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
  if (size_status) *size_status = sized;
  if (sized != ERROR_SUCCESS) return ValueRead::Missing;
  // One spare byte so a zero-sized answer still has a buffer.
  BYTE* data = buffer.Allocate(static_cast<size_t>(size) + 1);
  if (!data) return ValueRead::Unreadable;
  DWORD read = size;
  if (RegQueryValueExA(key, name, nullptr, type, data, &read) != ERROR_SUCCESS) return ValueRead::Unreadable;
  *got = read > size ? size : read;
  return ValueRead::Read;
}

// A zero-filled heap block of the size asked for, freed with its owner.
class HeapBytes {
 public:
  HeapBytes() = default;
  HeapBytes(const HeapBytes&) = delete;
  HeapBytes& operator=(const HeapBytes&) = delete;
  ~HeapBytes() { delete[] bytes_; }
  BYTE* Allocate(size_t n) {
    delete[] bytes_;
    bytes_ = new (std::nothrow) BYTE[n]();
    return bytes_;
  }
  const BYTE* get() const { return bytes_; }

 private:
  BYTE* bytes_ = nullptr;
};

struct VectorBytes {
  std::vector<BYTE> bytes;
  BYTE* Allocate(size_t n) {
    bytes.assign(n, 0);
    return bytes.data();
  }
};

inline ValueRead QueryValueData(HKEY key, const std::string& name, RegistryData* data,
                                LONG* size_status = nullptr) {
  if (data) *data = RegistryData();
  VectorBytes buffer;
  DWORD type = 0;
  DWORD got = 0;
  const ValueRead read = QueryValueInto(key, name.c_str(), buffer, &type, &got, size_status);
  if (read == ValueRead::Read && data) {
    data->type = type;
    data->bytes.assign(reinterpret_cast<const char*>(buffer.bytes.data()), got);
  }
  return read;
}

// Writes the value with exactly this type and these bytes: true when the
// registry took it.
inline bool WriteValueData(HKEY key, const std::string& name, const RegistryData& data) {
  // The platform takes a zero that follows a text's bytes in the buffer for
  // part of the text; a byte after them that is not zero keeps the value
  // exactly as long as it was.
  std::string buffer = data.bytes;
  buffer.push_back('\x01');
  return RegSetValueExA(key, name.c_str(), 0, data.type, reinterpret_cast<const BYTE*>(buffer.data()),
                        static_cast<DWORD>(data.bytes.size())) == ERROR_SUCCESS;
}
