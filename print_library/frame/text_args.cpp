/*
 * Turns C string arguments into owned strings, a null pointer becoming an empty one, and trims the
 * six ASCII blanks from both ends without consulting the locale.
 */
#include "print_library/frame/text_args.h"

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

std::string TrimText(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string ArgText(const char* text) { return text ? std::string(text) : std::string(); }

std::string TrimmedArg(const char* text) { return TrimText(ArgText(text)); }
