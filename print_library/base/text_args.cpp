#include "print_library/base/text_args.h"

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimText(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && IsWhiteSpace(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string ArgText(const char* text) { return text ? std::string(text) : std::string(); }

std::string TrimmedArg(const char* text) { return TrimText(ArgText(text)); }
