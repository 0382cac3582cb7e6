// Every kind of setting a request changes, in one table: the name its records
// are kept under, how the journal's listing shows it, what its value may hold,
// and its way back. A new kind is its number in SettingKind, its entry in the
// table and its put-back.
#pragma once

#include <string>

#include "print_library/request/setting_record.h"

enum class PutBackResult {
  Done,     // back, or no longer the request's (changed since, removed, its printer gone)
  Pending,  // cannot be told or written now: to be tried again later
};

struct SettingKindInfo {
  SettingKind kind;
  // The record's value name: this, then a space and the target where the
  // kind has one.
  const char* record_name;
  bool has_target;
  // The listing's words for the setting, then (where it has one) the target.
  const char* listing;
  // Whether a value is one this kind holds and this build puts back.
  bool (*in_range)(const SettingValue& v);
  // The value as the listing shows it.
  std::string (*value_text)(const SettingValue& v);
  // Puts the record's setting back where it still holds a request's value
  // (see put_back.h).
  PutBackResult (*put_back)(const SettingRecord& r);
};

// The kind's entry: null for a number no kind has (a later build's kind).
const SettingKindInfo* FindSettingKind(uint32_t kind);
inline const SettingKindInfo* FindSettingKind(SettingKind kind) {
  return FindSettingKind(static_cast<uint32_t>(kind));
}
