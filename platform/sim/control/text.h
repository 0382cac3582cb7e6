// Test-only controls of the simulated text conversions, and the conversions
// the simulation's own areas make: every area keeps its texts in UTF-16, as
// the NT family does, and its ANSI functions convert through these.
#pragma once

#include <string>

#include "platform/sim/control/test_only.h"
#include "platform/sim/sim_text.h"

namespace sim {
namespace text {

// The ANSI code page: 1252 (Western, the default after a reset) or 1253 (Greek).
void SetCodePage(UINT code_page);
UINT CodePage();

// As the ANSI functions convert: MultiByteToWideChar and WideCharToMultiByte
// of CP_ACP without flags (so a character the code page lacks becomes its
// best fit or '?').
std::u16string FromAnsi(const std::string& bytes);
std::string ToAnsi(const std::u16string& text);
// UTF-8 both ways (an invalid sequence becomes U+FFFD, a lone surrogate too).
std::u16string FromUtf8(const std::string& bytes);
std::string ToUtf8(const std::u16string& text);
// Whether every character of the text is in the code page (ToAnsi keeps it).
bool FitsCodePage(const std::u16string& text);

// The zero-terminated wide text at `text` (empty for null).
std::u16string Of(const WCHAR* text);

// Names compare as the registry, the profile and the spooler compare them:
// letters of either case are the same (Latin, Greek and Cyrillic letters
// too, not only ASCII).
char16_t Upper(char16_t c);
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b);
bool LessIgnoringCase(const std::u16string& a, const std::u16string& b);
struct NoCase {
  bool operator()(const std::u16string& a, const std::u16string& b) const { return LessIgnoringCase(a, b); }
};

// A text handed to a control: in the ANSI code page (std::string, char*,
// converted as the ANSI functions would) or in UTF-16 (std::u16string,
// char16_t*, taken as it is).
class Text {
 public:
  Text(const char* ansi) : wide_(FromAnsi(ansi ? ansi : "")) {}
  Text(const std::string& ansi) : wide_(FromAnsi(ansi)) {}
  Text(const char16_t* wide) : wide_(wide ? wide : u"") {}
  Text(const std::u16string& wide) : wide_(wide) {}
  const std::u16string& wide() const { return wide_; }
  std::string ansi() const { return ToAnsi(wide_); }

 private:
  std::u16string wide_;
};

}  // namespace text
}  // namespace sim
