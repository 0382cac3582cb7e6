/*
 * Builds page-setup texts from what a request gives, falling back on remembered values where it
 * gives nothing. MarginTexts splits the margins once and pairs each part with its remembered side
 * for MarginText; PaperText chooses in the same way between a name and a code.
 */
#include "print_library/settings/settings_texts.h"

#include "print_library/settings/paper_sizes.h"
#include "print_library/settings/text_numbers.h"

const char* const kSettingNames[9] = {"header",     "footer",        "margin_left",
                                      "margin_right", "margin_top",  "margin_bottom",
                                      "orientation",  "paper_size",  "printer"};

MarginParts SplitMargins(const std::string& margins) {
  std::string rest = margins;
  std::string parts[3];
  // With "75|50" the first pass takes "75"; the other two find no bar, so right and top stay empty
  // and bottom becomes "50".
  for (std::string& part : parts) {
    size_t bar = rest.find('|');
    if (bar == std::string::npos) continue;  // empty part, the rest stays whole
    part = rest.substr(0, bar);
    rest = rest.substr(bar + 1);
  }
  return MarginParts{parts[0], parts[1], parts[2], rest};
}

std::string MarginText(const std::string& part, int32_t remembered_side, bool any_remembered) {
  // The divisors differ with the units: "75" in hundredths and a remembered 750 in thousandths
  // both give "0.750000".
  if (!part.empty()) return DoubleToText(TextToInt(part) / 100.0);
  if (any_remembered) return DoubleToText(remembered_side / 1000.0);
  return std::string();
}

MarginParts MarginTexts(const std::string& margins, const MarginRect& remembered) {
  const bool any = AnyMarginSet(remembered);
  MarginParts parts = SplitMargins(margins);
  return MarginParts{MarginText(parts.left, remembered.left, any),
                     MarginText(parts.right, remembered.right, any),
                     MarginText(parts.top, remembered.top, any),
                     MarginText(parts.bottom, remembered.bottom, any)};
}

std::string OrientationText(int32_t orientation) { return orientation == 2 ? "2" : "1"; }

std::string PaperText(const std::string& paper_name, int32_t remembered_code) {
  // A name that is given but not found yields 0 and so an empty text; the remembered code is not
  // tried.
  int32_t code = paper_name.empty() ? remembered_code : PaperCodeFromName(paper_name);
  return code != 0 ? IntToText(code) : std::string();
}
