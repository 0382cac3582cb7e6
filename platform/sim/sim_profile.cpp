/*
 * Keeps sections of key and text pairs in memory and serves them through two Windows-style profile
 * calls and a set of control functions. Both routes end in the same lookup and edit helpers over
 * one function-local store, so a write through either is seen by the other. Section and key names
 * match without regard to ASCII case. The store starts empty and is emptied again by the
 * registered reset.
 */
#include "platform/sim/control/profile.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/ascii.h"
#include "platform/sim/control/core.h"

namespace {

struct Entry {
  std::string key;
  std::string text;
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};

std::vector<Section>& P() {
  static std::vector<Section> p;
  return p;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] { P().clear(); });
  }
} reset_hook;

bool SameNoCase(const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }

Section* FindSection(const std::string& name) {
  for (Section& s : P())
    if (SameNoCase(s.name, name)) return &s;
  return nullptr;
}

// Accepts the null that FindSection gives for an unknown section, so the two calls chain without a
// check between them.
Entry* FindEntry(Section* s, const std::string& key) {
  if (!s) return nullptr;
  for (Entry& e : s->entries)
    if (SameNoCase(e.key, key)) return &e;
  return nullptr;
}

// Section and key are created on first use. Later writes replace only the text, so the first
// spelling stays and no two entries differ only in case.
void Put(const std::string& section, const std::string& key, const std::string& text) {
  Section* s = FindSection(section);
  if (!s) {
    P().push_back({section, {}});
    s = &P().back();
  }
  Entry* e = FindEntry(s, key);
  if (e) e->text = text;
  else s->entries.push_back({key, text});
}

void Erase(const std::string& section, const std::string& key) {
  Section* s = FindSection(section);
  if (!s) return;
  s->entries.erase(std::remove_if(s->entries.begin(), s->entries.end(),
                                  [&](const Entry& e) { return SameNoCase(e.key, key); }),
                   s->entries.end());
}

std::string Str(LPCSTR s) { return s ? std::string(s) : std::string("(null)"); }

}  // namespace

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, DWORD size) {
  if (sim::Enter("GetProfileStringA", Str(section) + "/" + Str(key) + " size=" + std::to_string(size))) {
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  if (!buffer || size == 0) return 0;
  if (!section) {
    buffer[0] = 0;
    return 0;
  }
  Section* s = FindSection(section);
  if (!key) {
    // Key names, each zero-terminated, then a final zero; cut to fit as Windows
    // does, which then returns size - 2.
    std::string list;
    if (s)
      for (const Entry& e : s->entries) list += e.key + '\0';
    // Keeps the unsigned size - 2 below from wrapping around when size is 1.
    if (size < 2) {
      buffer[0] = 0;
      return 0;
    }
    // Keys ab and cd make a 6-byte list: size 7 holds it and returns 6, while size 6 keeps 4
    // bytes, puts zeros at 4 and 5 and returns 4.
    if (list.size() + 1 > size) {
      std::memcpy(buffer, list.data(), size - 2);
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = 0;
    // An empty list must still end in two zeros, as a reader looks for the pair.
    if (list.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(list.size());
  }
  Entry* e = FindEntry(s, key);
  std::string text = e ? e->text : std::string(default_text ? default_text : "");
  // One byte is held back for the zero: hello into a size of 4 gives hel and returns 3.
  DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text) {
  if (sim::Enter("WriteProfileStringA", Str(section) + "/" + Str(key) + "=" + Str(text))) {
    sim::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!section) return FALSE;
  if (!key) {
    P().erase(std::remove_if(P().begin(), P().end(),
                             [&](const Section& s) { return SameNoCase(s.name, section); }),
              P().end());
    return TRUE;
  }
  if (!text) Erase(section, key);
  else Put(section, key, text);
  return TRUE;
}

namespace sim {
namespace profile {
void Set(const std::string& section, const std::string& key, const std::string& text) {
  Put(section, key, text);
}
void Remove(const std::string& section, const std::string& key) { Erase(section, key); }
bool Has(const std::string& section, const std::string& key) {
  return FindEntry(FindSection(section), key) != nullptr;
}
std::string Get(const std::string& section, const std::string& key) {
  Entry* e = FindEntry(FindSection(section), key);
  return e ? e->text : std::string();
}
}  // namespace profile
}  // namespace sim
