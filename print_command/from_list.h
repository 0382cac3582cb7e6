// A --from list: its bytes read as text, whatever editor or script wrote
// it, and its addresses with the lines they stand on. Plain functions of
// values; the program reads the bytes and converts the ANSI code page.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class ListEncoding {
  kUtf8Marked,          // UTF-8 after its byte-order mark
  kUtf8,                // no mark, and valid UTF-8 throughout (plain ASCII included)
  kUtf16LittleEndian,   // after the mark FF FE
  kUtf16BigEndian,      // after the mark FE FF
  kAnsi,                // no mark and not UTF-8: an older list, in the ANSI code page
};

struct DecodedList {
  bool ok = false;
  ListEncoding encoding = ListEncoding::kUtf8;
  std::string text;  // UTF-8, the mark left out
  std::string why;   // what is wrong, when not ok
};

// The text of a list's bytes. A byte-order mark names UTF-8 or UTF-16 of
// either order; without one, a text that is valid UTF-8 is UTF-8, any other
// is in the ANSI code page (ansi_to_utf8 converts it). A text that holds a
// zero character is refused: without a mark it is UTF-16 that the editor
// saved without one; with a mark it names no address.
DecodedList DecodeList(const std::string& bytes, const std::function<std::string(const std::string&)>& ansi_to_utf8);

// True for bytes that are UTF-8 as the standard has it: no overlong forms,
// no surrogates, nothing above U+10FFFF, nothing cut short.
bool IsUtf8(const std::string& bytes);

struct ListEntry {
  std::string address;
  int line = 0;  // from 1
};

// The addresses of a list's text: one a line (LF or CR LF), blanks and tabs
// around each taken off, empty lines skipped, each with its line number.
std::vector<ListEntry> ListEntries(const std::string& text);

// How an error names an entry of a list: "--from C:\lists\tonight.txt line 3"
// (standard input's list is "-"), on one line whatever the path holds.
std::string ListOrigin(const std::string& list, int line);
