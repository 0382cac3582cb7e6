/*
 * Keeps the win.ini of each simulated user in memory as ordered sections of ordered entries, and
 * answers the GetProfileString and WriteProfileString calls from it. The ANSI and wide functions
 * share two templates, which turn names into UTF-16, look them up ignoring case and convert texts
 * to the caller's form on the way out. What the ANSI code page lacks is lost when a text is
 * stored, not when it is read. The sim::profile functions work on the same store for the current
 * user, but without passing through sim::Enter. A reset empties the profiles of all users.
 */
#include "platform/sim/control/profile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/security.h"
#include "platform/sim/control/system.h"

namespace {

using sim::text::SameIgnoringCase;
using Wide = std::u16string;

struct Entry {
  Wide key;
  Wide text;
};
// Entries stay in the order in which they were first written, which is the order a listing of key
// names gives.
struct Section {
  Wide name;
  std::vector<Entry> entries;
};

// Each user's own, by SID (on the NT family the registry-mapped sections
// are under the user's HKEY_CURRENT_USER).
std::map<std::string, std::vector<Section>>& Profiles() {
  static std::map<std::string, std::vector<Section>> p;
  return p;
}

// The user is looked up on each call, so the profile follows a change of the current user; a SID
// seen for the first time gets an empty one.
std::vector<Section>& P() { return Profiles()[sim::users::CurrentSid()]; }

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { Profiles().clear(); });
  }
} reset_hook;

// The sections of win.ini that the NT family keeps in the registry.
bool InRegistry(const Wide& section) {
  for (const char16_t* mapped : {u"windows", u"devices", u"PrinterPorts", u"Desktop", u"Extensions", u"Ports",
                                 u"intl", u"Fonts", u"FontSubstitutes", u"Colors", u"Compatibility", u"Network"})
    if (SameIgnoringCase(section, mapped)) return true;
  return false;
}

Section* FindSection(const Wide& name) {
  for (Section& s : P())
    if (SameIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

// A null section is let through, so a lookup can be chained on FindSection without a check in
// between.
Entry* FindEntry(Section* s, const Wide& key) {
  if (!s) return nullptr;
  for (Entry& e : s->entries)
    if (SameIgnoringCase(e.key, key)) return &e;
  return nullptr;
}

// What the section keeps of a text: the text itself in the registry, its
// ANSI form in the file.
Wide Kept(const Wide& section, const Wide& text) {
  return InRegistry(section) ? text : sim::text::FromAnsi(sim::text::ToAnsi(text));
}

void Put(const Wide& section, const Wide& key, const Wide& text) {
  Section* s = FindSection(section);
  if (!s) {
    P().push_back({Kept(section, section), {}});
    // Taken after the insertion, since push_back may move the sections.
    s = &P().back();
  }
  Entry* e = FindEntry(s, key);
  // An existing entry keeps its place and the spelling of its key; only its text changes.
  if (e) e->text = Kept(section, text);
  else s->entries.push_back({Kept(section, key), Kept(section, text)});
}

void Erase(const Wide& section, const Wide& key) {
  Section* s = FindSection(section);
  if (!s) return;
  s->entries.erase(std::remove_if(s->entries.begin(), s->entries.end(),
                                  [&](const Entry& e) { return SameIgnoringCase(e.key, key); }),
                   s->entries.end());
}

std::string Str(LPCSTR s) { return s ? std::string(s) : std::string("(null)"); }
std::string Str(LPCWSTR s) { return s ? sim::text::ToAnsi(s) : std::string("(null)"); }
Wide WideOf(LPCSTR s) { return sim::text::FromAnsi(s); }
Wide WideOf(LPCWSTR s) { return sim::text::Of(s); }
// The unnamed second argument counts only by its type, which picks the ANSI or the wide form
// inside the templates.
std::string Out(const Wide& w, char) { return sim::text::ToAnsi(w); }
Wide Out(const Wide& w, char16_t) { return w; }

template <typename Char>
DWORD Get(const char* function, const Char* section, const Char* key, const Char* default_text, Char* buffer,
          DWORD size) {
  if (sim::Enter(function, Str(section) + "/" + Str(key) + " size=" + std::to_string(size))) {
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  using String = std::basic_string<Char>;
  // Size 0 has to stop here, as the size - 1 further down would wrap around to a huge count.
  if (!buffer || size == 0) return 0;
  if (!section) {
    buffer[0] = 0;
    return 0;
  }
  Section* s = FindSection(WideOf(section));
  if (!key) {
    // Key names, each zero-terminated, then a final zero; cut to fit as Windows
    // does, which then returns size - 2.
    String list;
    if (s)
      for (const Entry& e : s->entries) list += Out(e.key, Char()) + Char(0);
    if (size < 2) {
      buffer[0] = 0;
      return 0;
    }
    // Keys "ab" and "c" make a list of 5 characters and need 6 with the final zero. With size 5,
    // the 3 characters "ab" and its zero are copied, two zeros follow, and 3 is returned.
    if (list.size() + 1 > size) {
      std::memcpy(buffer, list.data(), (size - 2) * sizeof(Char));
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(buffer, list.data(), list.size() * sizeof(Char));
    buffer[list.size()] = 0;
    if (list.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(list.size());
  }
  Entry* e = FindEntry(s, WideOf(key));
  const String text = e ? Out(e->text, Char()) : (default_text ? String(default_text) : String());
  // One place is kept for the zero: "abcdef" with size 4 gives "abc" and returns 3. An entry with
  // an empty text still counts as found, so the default is not used for it.
  DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n * sizeof(Char));
  buffer[n] = 0;
  return n;
}

template <typename Char>
BOOL Write(const char* function, const Char* section, const Char* key, const Char* text) {
  if (sim::Enter(function, Str(section) + "/" + Str(key) + "=" + Str(text))) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!section) return FALSE;
  const Wide name = WideOf(section);
  if (!key) {
    P().erase(std::remove_if(P().begin(), P().end(), [&](const Section& s) { return SameIgnoringCase(s.name, name); }),
              P().end());
    return TRUE;
  }
  // Deleting a key that is not there also ends in TRUE.
  if (!text) Erase(name, WideOf(key));
  else Put(name, WideOf(key), WideOf(text));
  return TRUE;
}

}  // namespace

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size) {
  return Get("GetProfileStringA", section, key, default_text, buffer, size);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text) {
  return Write("WriteProfileStringA", section, key, text);
}

DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_text, LPWSTR buffer, DWORD size) {
  if (sim::sys::WideStub("GetProfileStringW")) return 0;
  return Get("GetProfileStringW", section, key, default_text, buffer, size);
}

BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR text) {
  if (sim::sys::WideStub("WriteProfileStringW")) return FALSE;
  return Write("WriteProfileStringW", section, key, text);
}

namespace sim {
namespace profile {
void Set(const Text& section, const Text& key, const Text& text) { Put(section.wide(), key.wide(), text.wide()); }
void Remove(const Text& section, const Text& key) { Erase(section.wide(), key.wide()); }
// Tells a missing key from one with an empty text, which Get and GetW both answer with an empty
// string.
bool Has(const Text& section, const Text& key) { return FindEntry(FindSection(section.wide()), key.wide()) != nullptr; }
std::string Get(const Text& section, const Text& key) { return sim::text::ToAnsi(GetW(section, key)); }
std::u16string GetW(const Text& section, const Text& key) {
  Entry* e = FindEntry(FindSection(section.wide()), key.wide());
  return e ? e->text : std::u16string();
}
}  // namespace profile
}  // namespace sim
