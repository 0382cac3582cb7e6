/*
 * Ties each kind's number to its record name, its listing text, its value check and its put-back,
 * in one constant table searched by number. The helpers above the table are its checks and texts,
 * built on the decoders for default-printer and device-mode values. ReadRecordData runs the check
 * on a record's values, and one that fails makes the whole record a later build's.
 */
#include "print_library/request/setting_kinds.h"

#include "print_library/request/put_back.h"
#include "print_library/settings/page_setup_store.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool AnyValue(const SettingValue&) { return true; }

bool EntryOrPrinter(const SettingValue& v) { return v.type == REG_SZ || v.type == REG_NONE; }

bool DeviceModeMembers(const SettingValue& v) {
  DevModeFields f;
  return DefaultsFromValue(v, &f);
}

std::string ValueText(const SettingValue& v) { return Quoted(TextOfStored(v)); }

bool UserDeviceModeMembers(const SettingValue& v) {
  DevModeFields f;
  bool own = false;
  return UserDefaultsFromValue(v, &f, &own);
}

std::string EntryText(const SettingValue& v) {
  if (v.type == REG_NONE) return "printer " + Quoted(DefaultPrinterText(v));
  // Empty bytes mean "no entry" only under REG_SZ, so REG_NONE, which holds just a former
  // default's name, is told apart first.
  return v.bytes.empty() ? std::string("no entry") : Quoted(DefaultPrinterText(v));
}

std::string MembersText(const SettingValue& v) {
  DevModeFields f;
  return DefaultsFromValue(v, &f) ? DevModeFieldsText(f) : std::string("?");
}

std::string UserMembersText(const SettingValue& v) {
  DevModeFields f;
  bool own = false;
  if (!UserDefaultsFromValue(v, &f, &own)) return "?";
  return own ? DevModeFieldsText(f) : DevModeFieldsText(f) + " (the printer's, none of your own)";
}

const SettingKindInfo kKinds[] = {
    {SettingKind::PageSetupValue, "PageSetup", true, "page-setup value", AnyValue, ValueText,
     PageSetupValueBack},
    {SettingKind::DefaultPrinter, "DefaultPrinter", false, "default printer", EntryOrPrinter, EntryText,
     DefaultPrinterBack},
    {SettingKind::PrinterDefaults, "PrinterDefaults", true, "defaults of printer", DeviceModeMembers,
     MembersText, PrinterDefaultsBack},
    {SettingKind::UserDefaults, "UserDefaults", true, "your own defaults of printer", UserDeviceModeMembers,
     UserMembersText, UserDefaultsBack},
};

}  // namespace

const SettingKindInfo* FindSettingKind(uint32_t kind) {
  for (const SettingKindInfo& k : kKinds)
    if (static_cast<uint32_t>(k.kind) == kind) return &k;
  // ReadRecordData relies on this null to keep a record of an unknown kind as Later.
  return nullptr;
}
