// The records of the earlier builds' journal, read into today's records: the
// second layout (a mark, version 2, a request) and the library's first (no
// mark, no request, one record per kind). Their texts are the system code
// page's bytes, their values read through the ANSI functions.
#pragma once

#include <string>

#include "platform/registry_value.h"
#include "print_library/request/setting_record.h"

// A text of an earlier layout (the code page's bytes) as a record's text: the
// one place their texts are turned into the library's own.
std::string TextOfEarlierLayout(const std::string& code_page_text);

// A record of the second layout found under `name`: false when the data are
// not a whole one, or the name (compared without regard to ASCII case, as
// the registry compares it) is not the one that layout gave it.
bool DecodeSecondLayoutRecord(const std::string& name, const RegistryData& data, SettingRecord* r);

// A record in the layout of the library's first journal (no request, no
// mark), kept by a request of an earlier version that did not end: `name` is
// the value it was found under. It counts as pending, whoever finds it.
bool DecodeFirstLayoutRecord(const std::string& name, const RegistryData& data, SettingRecord* r);
