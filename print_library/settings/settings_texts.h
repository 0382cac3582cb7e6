// The pure steps that turn a request's page settings into the texts of the
// browser's page-setup values.
#pragma once

#include <cstdint>
#include <string>

#include "print_library/settings/values.h"

struct MarginParts {
  std::string left;
  std::string right;
  std::string top;
  std::string bottom;
};

// "l|r|t|b" in three passes; the bottom part is what remains, separators and all.
MarginParts SplitMargins(const std::string& margins);

// A part in hundredths of an inch as inches ("%f"); an empty part takes the
// remembered side (thousandths) when any remembered margin is set, else stays empty.
std::string MarginText(const std::string& part, int32_t remembered_side, bool any_remembered);

// The four margin texts in the order left, right, top, bottom.
MarginParts MarginTexts(const std::string& margins, const MarginRect& remembered);

// "2" for landscape, "1" for everything else.
std::string OrientationText(int32_t orientation);

// The paper code as text: from the name, or the remembered code when no name
// is given; empty when neither gives a code.
std::string PaperText(const std::string& paper_name, int32_t remembered_code);

// The nine setting names, in their fixed order.
extern const char* const kSettingNames[9];
