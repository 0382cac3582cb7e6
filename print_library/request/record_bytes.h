// The fields of the journal's values, in every layout: numbers as four bytes,
// lowest first; texts as their length and their bytes. A reader never reads
// past its data: a field that is not there whole fails it, and every later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_value.h"

class RecordWriter {
 public:
  RecordWriter& Number(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  RecordWriter& Text(const std::string& t) {
    Number(static_cast<uint32_t>(t.size()));
    bytes_ += t;
    return *this;
  }
  RecordWriter& Bytes(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  RegistryData Data() const {
    RegistryData d;
    d.type = REG_BINARY;
    d.bytes = bytes_;
    return d;
  }

 private:
  std::string bytes_;
};

class RecordReader {
 public:
  // Only REG_BINARY data hold records.
  explicit RecordReader(const RegistryData& d) : bytes_(d.bytes), ok_(d.type == REG_BINARY) {}
  explicit RecordReader(const std::string& bytes) : bytes_(bytes), ok_(true) {}
  RecordReader& Number(uint32_t* v) {
    *v = 0;
    if (!ok_ || bytes_.size() - at_ < 4) {
      ok_ = false;
      return *this;
    }
    for (int i = 0; i < 4; ++i)
      *v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return *this;
  }
  RecordReader& Text(std::string* t) {
    uint32_t n = 0;
    Number(&n);
    if (!ok_ || bytes_.size() - at_ < n) {
      ok_ = false;
      return *this;
    }
    t->assign(bytes_, at_, n);
    at_ += n;
    return *this;
  }
  bool ok() const { return ok_; }
  // Every field read, and nothing left over.
  bool Whole() const { return ok_ && at_ == bytes_.size(); }
  // Where the next field starts.
  size_t at() const { return at_; }
  size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_;
};
