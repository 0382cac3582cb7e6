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

std::string EntryText(const SettingValue& v) {
  if (v.type == REG_NONE) return "printer " + Quoted(v.bytes);
  return v.bytes.empty() ? std::string("no entry") : Quoted(v.bytes);
}

std::string MembersText(const SettingValue& v) {
  DevModeFields f;
  return DefaultsFromValue(v, &f) ? DevModeFieldsText(f) : std::string("?");
}

const SettingKindInfo kKinds[] = {
    {SettingKind::PageSetupValue, "PageSetup", true, "page-setup value", AnyValue, ValueText,
     PageSetupValueBack},
    {SettingKind::DefaultPrinter, "DefaultPrinter", false, "default printer", EntryOrPrinter, EntryText,
     DefaultPrinterBack},
    {SettingKind::PrinterDefaults, "PrinterDefaults", true, "defaults of printer", DeviceModeMembers,
     MembersText, PrinterDefaultsBack},
};

}  // namespace

const SettingKindInfo* FindSettingKind(uint32_t kind) {
  for (const SettingKindInfo& k : kKinds)
    if (static_cast<uint32_t>(k.kind) == kind) return &k;
  return nullptr;
}
