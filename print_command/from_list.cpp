#include "print_command/from_list.h"

#include "platform/utf.h"
#include "print_command/command_line.h"

namespace {

DecodedList Refused(const std::string& why) {
  DecodedList d;
  d.why = why;
  return d;
}

// UTF-16 units from bytes in the given order.
WideText Utf16Units(const std::string& bytes, size_t start, bool big_endian) {
  WideText units;
  units.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<WCHAR>(big_endian ? (first << 8) | second : (second << 8) | first));
  }
  return units;
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
  // What the suite's conversion gives back unchanged is UTF-8, but for the
  // surrogates (ED A0 to ED BF) it keeps as they came.
  if (Utf8FromUtf16(Utf16FromUtf8(bytes)) != bytes) return false;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\xED' && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0) return false;
  return true;
}

DecodedList DecodeList(const std::string& bytes, const std::function<std::string(const std::string&)>& ansi_to_utf8) {
  DecodedList d;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    d.encoding = ListEncoding::kUtf8Marked;
    // Bytes that are no UTF-8 become U+FFFD: an address with one names no file.
    d.text = Utf8FromUtf16(Utf16FromUtf8(bytes.substr(3)));
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    const bool big = bytes[0] == '\xFE';
    if (bytes.size() % 2 != 0)
      return Refused(std::string("is UTF-16 (") + (big ? "big" : "little") +
                     "-endian, by its mark) but ends in half a character");
    d.encoding = big ? ListEncoding::kUtf16BigEndian : ListEncoding::kUtf16LittleEndian;
    d.text = Utf8FromUtf16(Utf16Units(bytes, 2, big));
  } else if (bytes.find('\0') != std::string::npos) {
    return Refused("holds zero bytes, as UTF-16 does without its byte-order mark; save it as UTF-8, or as UTF-16 "
                   "with its mark");
  } else if (IsUtf8(bytes)) {
    d.encoding = ListEncoding::kUtf8;
    d.text = bytes;
  } else {
    d.encoding = ListEncoding::kAnsi;
    d.text = ansi_to_utf8(bytes);
  }
  if (d.text.find('\0') != std::string::npos) return Refused("holds a zero character, which no address holds");
  d.ok = true;
  return d;
}

std::vector<ListEntry> ListEntries(const std::string& text) {
  std::vector<ListEntry> entries;
  size_t start = 0;
  int line = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t first = start, last = end;
    while (first < last && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
    if (last > first) entries.push_back({text.substr(first, last - first), line});
    start = end + 1;
    ++line;
  }
  return entries;
}

std::string ListOrigin(const std::string& list, int line) {
  const std::string quoted = Quoted(list);
  return "--from " + quoted.substr(1, quoted.size() - 2) + " line " + std::to_string(line);
}
