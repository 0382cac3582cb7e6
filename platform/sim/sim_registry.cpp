/*
 * Simulates the registry as an in-memory tree of keys under HKEY_LOCAL_MACHINE and one
 * HKEY_CURRENT_USER per user. Opening or creating a key works out the rights asked for, checks
 * them against the key and records a handle with them; the value calls then go by the handle's
 * rights. Text data is stored in UTF-16 and converted for the ANSI functions, so both forms share
 * the templates for querying, setting, deleting and enumerating. The sim::reg functions reach the
 * same tree directly, past handles, rights and sim::Enter. A reset empties everything, and a
 * killed process loses its handles.
 */
#include "platform/sim/control/registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/sim/control/core.h"
#include "platform/sim/control/process.h"
#include "platform/sim/control/security.h"
#include "platform/sim/control/system.h"
#include "platform/sim/control/text.h"

namespace {

using sim::text::NoCase;
using Name = std::u16string;

// A handle to a key deleted meanwhile.
constexpr LONG kKeyDeleted = 1018;

struct Value {
  DWORD type = REG_NONE;
  // As the registry keeps it: the data of a text type in UTF-16.
  std::string bytes;
};

// A key owns its children through unique_ptr, so its address stays fixed while the maps change;
// open handles rely on that with their plain pointers. The maps compare names without regard to
// case, and enumeration follows their order. `denied` holds rights that opening refuses, and
// `deny_create` stops RegCreateKeyExA from adding children here.
struct Key {
  std::map<Name, std::unique_ptr<Key>, NoCase> children;
  std::map<Name, Value, NoCase> values;
  bool is_volatile = false;
  REGSAM denied = 0;
  bool deny_create = false;
  bool deleted = false;
  bool machine = false;  // below HKEY_LOCAL_MACHINE
};

// What a handle stands for. The key is not owned, `access` is settled at opening and not worked
// out again later, and `process` lets the handle go when that process is killed.
struct OpenKey {
  Key* key;
  REGSAM access;
  int process;
};

struct Registry {
  Registry() { hklm.machine = true; }
  // Each user's own HKEY_CURRENT_USER, by SID.
  std::map<std::string, Key> hkcu;
  Key hklm;
  std::map<HKEY, OpenKey> open;
  // Keys deleted while a handle may still name them (the handle then fails).
  std::vector<std::unique_ptr<Key>> deleted;
};

Registry& R() {
  static Registry r;
  return r;
}

struct ResetHook {
  ResetHook() {
    sim::RegisterReset([] {
      R().hkcu.clear();
      R().hklm = Key();
      // The assignment above also cleared this mark, which new keys inherit from their parent;
      // without it every user could write below this root.
      R().hklm.machine = true;
      R().open.clear();
      R().deleted.clear();
    });
    // A killed process's keys are gone with it.
    sim::proc::OnProcessEnd([](int process, bool killed) {
      // After an ordinary exit the entries stay in the table.
      if (!killed) return;
      for (auto it = R().open.begin(); it != R().open.end();) {
        if (it->second.process == process)
          it = R().open.erase(it);
        else
          ++it;
      }
    });
  }
} reset_hook;

// Turns a predefined root or an open handle into its key, null for an unknown handle. It checks
// neither rights nor deletion, so callers that care look at `deleted` themselves.
// HKEY_CURRENT_USER is resolved at each call and made on first use.
Key* Root(HKEY root) {
  if (root == HKEY_CURRENT_USER) return &R().hkcu[sim::users::CurrentSid()];
  if (root == HKEY_LOCAL_MACHINE) return &R().hklm;
  auto it = R().open.find(root);
  return it == R().open.end() ? nullptr : it->second.key;
}

// The rights that change a key, which a user without administrator rights
// has nowhere below HKEY_LOCAL_MACHINE (its keys grant users read access only).
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Elevation is asked at the time of the call, so the same key may be read-only for one caller and
// writable for another.
bool ReadOnly(const Key* k) { return k->machine && !sim::Elevated(); }

// The rights asked, the generic ones as a key's: MAXIMUM_ALLOWED is what the
// caller may have there.
REGSAM Asked(REGSAM access, const Key* k) {
  // The generic bits are removed first and then added back as key rights: GENERIC_READ alone
  // becomes KEY_READ. The two WOW64 flags are simply dropped, as there is a single view of the
  // tree.
  REGSAM r = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED |
                        KEY_WOW64_64KEY | KEY_WOW64_32KEY);
  if (access & (GENERIC_READ | GENERIC_EXECUTE)) r |= KEY_READ;
  if (access & GENERIC_WRITE) r |= KEY_WRITE;
  if (access & GENERIC_ALL) r |= KEY_ALL_ACCESS;
  // Denied rights are left out here rather than refused, so MAXIMUM_ALLOWED still opens a key with
  // a `denied` mask. The mask 0xFFFF confines this to the key-specific rights; standard rights
  // such as DELETE lie above it.
  if (access & MAXIMUM_ALLOWED) r |= (ReadOnly(k) ? KEY_READ : KEY_ALL_ACCESS) & ~(k->denied & 0xFFFF);
  return r;
}

// The error opening `k` with `access` gives, or ERROR_SUCCESS.
LONG Refused(const Key* k, REGSAM access) {
  // One denied bit refuses the whole request. `access` must have been through Asked, since generic
  // bits lie above 0xFFFF and would slip past both tests.
  if (k->denied & access & 0xFFFF) return ERROR_ACCESS_DENIED;
  if (ReadOnly(k) && (access & kWriteRights)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// The rights a handle was opened with; the predefined roots have them all
// (HKEY_LOCAL_MACHINE only to read, for a user without administrator rights).
REGSAM Rights(HKEY key) {
  if (key == HKEY_CURRENT_USER) return KEY_ALL_ACCESS;
  if (key == HKEY_LOCAL_MACHINE) return ReadOnly(&R().hklm) ? KEY_READ : KEY_ALL_ACCESS;
  auto it = R().open.find(key);
  return it == R().open.end() ? 0 : it->second.access;
}

// Empty parts vanish, so leading, doubled and trailing backslashes do not matter:
// "\Software\\App\" gives "Software" and "App". An empty path gives no parts and so names the
// starting key itself.
std::vector<Name> Split(const Name& path) {
  std::vector<Name> parts;
  Name cur;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A null `from` gives null, and an empty path gives `from` back.
Key* Find(Key* from, const Name& path) {
  Key* k = from;
  for (const Name& p : Split(path)) {
    if (!k) return nullptr;
    auto it = k->children.find(p);
    k = it == k->children.end() ? nullptr : it->second.get();
  }
  return k;
}

// Walks the path and creates what is missing, without any check of rights. Levels that exist are
// left as they are, also when their volatility differs from the one asked for. `from` must not be
// null.
Key* Make(Key* from, const Name& path, bool is_volatile) {
  Key* k = from;
  for (const Name& p : Split(path)) {
    // The lookup inserts an empty slot for an unknown name, so a null slot means a key still to be
    // made.
    auto& slot = k->children[p];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->is_volatile = is_volatile;
      slot->machine = k->machine;
    }
    k = slot.get();
  }
  return k;
}

// Records the handle for the running process and reports it to the resource tracking with
// sim::Acquire; RegCloseKey makes the matching sim::Release.
HKEY Hand(Key* key, REGSAM access, const std::string& what) {
  HKEY h = static_cast<HKEY>(sim::NewHandle());
  R().open[h] = {key, access, sim::proc::Current()};
  sim::Acquire(sim::Res::Key, h, what);
  return h;
}

std::string Str(LPCSTR s) { return s ? std::string(s) : std::string("(null)"); }
std::string Str(LPCWSTR s) { return s ? sim::text::ToAnsi(s) : std::string("(null)"); }
// A null name becomes the empty one, which for a value is the key's default value and for a
// sub-key the key itself.
Name WideName(LPCSTR s) { return sim::text::FromAnsi(s ? s : ""); }
Name WideName(LPCWSTR s) { return sim::text::Of(s); }

// REG_SZ and REG_EXPAND_SZ: a text with a zero after it.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }
// The types whose data the registry keeps in UTF-16.
bool IsString(DWORD type) { return IsText(type) || type == REG_MULTI_SZ; }

// Copies instead of casting the pointer, because the bytes of a std::string need not be aligned
// for char16_t. Five bytes give two units.
std::u16string Units(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(&units[0], bytes.data(), units.size() * sizeof(char16_t));
  return units;
}
std::string Bytes(const std::u16string& units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
}

// The data as the ANSI functions give it; a trailing odd byte of a text is
// no character and is dropped.
std::string AnsiData(const Value& v) {
  // The size changes with the form: "A" with its zero is 4 bytes in the registry and 2 bytes here
  // in a single-byte code page.
  return IsString(v.type) ? sim::text::ToAnsi(Units(v.bytes)) : v.bytes;
}
// ANSI data as the registry keeps it.
std::string Stored(DWORD type, const std::string& ansi) {
  return IsString(type) ? Bytes(sim::text::FromAnsi(ansi)) : ansi;
}

// An open handle (or a predefined root), or the error to give.
LONG Opened(HKEY key, REGSAM need, OpenKey** out) {
  // Predefined roots have no entry in the table of open handles, so one static record stands in
  // for them. It is overwritten by the next call for a root; use the result at once.
  static OpenKey root;
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    root = OpenKey{Root(key), Rights(key), sim::proc::Current()};
    // A `need` of 0 skips the check. With several bits in `need`, having one of them would be
    // enough, so callers pass a single right.
    if (need && !(root.access & need)) return ERROR_ACCESS_DENIED;
    *out = &root;
    return ERROR_SUCCESS;
  }
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  // Rights come before deletion: a handle lacking the right gets ERROR_ACCESS_DENIED even when its
  // key is already deleted.
  if (need && !(it->second.access & need)) return ERROR_ACCESS_DENIED;
  if (it->second.key->deleted) return kKeyDeleted;
  *out = &it->second;
  return ERROR_SUCCESS;
}

// Opens `sub_key` below `key`; an empty name gives a second handle to the same key. Only the
// target's own restrictions are tested, not those of the levels passed on the way or the rights of
// the starting handle. `shown` is just the label the new handle is tracked under.
LONG OpenKeyNamed(HKEY key, const Name& sub_key, const std::string& shown, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Key* from = Root(key);
  if (!from) return ERROR_INVALID_HANDLE;
  if (from->deleted) return kKeyDeleted;
  Key* k = Find(from, sub_key);
  if (!k) return ERROR_FILE_NOT_FOUND;
  const REGSAM asked = Asked(access, k);
  if (const LONG r = Refused(k, asked)) return r;
  *result = Hand(k, asked, shown);
  return ERROR_SUCCESS;
}

// What a query gives of the data `bytes` (of `type`): `data` may be null
// (the size only). A text kept without its zero gets one after it when there
// is room, not counted in the size.
LONG GiveData(DWORD type, const std::string& bytes, size_t unit, LPBYTE data, LPDWORD size) {
  // With a null `data` only the size is reported and the call succeeds. A buffer that is too small
  // stays untouched, and `size` then tells how much is needed.
  const DWORD need = static_cast<DWORD>(bytes.size());
  if (data) {
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), need);
    // The ANSI text "AB" kept without a zero, read into 3 bytes, gets one at index 2 while the
    // size reported stays 2. With a buffer of exactly 2 bytes the call succeeds too, but no zero
    // is added.
    if (IsText(type) && need >= unit && need % unit == 0 && *size >= need + unit) {
      bool zero_last = true;
      for (size_t i = need - unit; i < need; ++i) zero_last = zero_last && bytes[i] == 0;
      if (!zero_last) std::memset(data + need, 0, unit);
    }
  }
  if (size) *size = need;
  return ERROR_SUCCESS;
}

template <typename Char>
LONG Query(const char* function, HKEY key, const Char* name, LPDWORD reserved, LPDWORD type, LPBYTE data,
           LPDWORD size) {
  std::ostringstream d;
  d << Str(name) << (data ? " with buffer" : " size only");
  if (sim::Enter(function, d.str())) return ERROR_ACCESS_DENIED;
  if (reserved) return ERROR_INVALID_PARAMETER;
  OpenKey* open = nullptr;
  if (const LONG r = Opened(key, KEY_QUERY_VALUE, &open)) return r;
  auto v = open->key->values.find(WideName(name));
  if (v == open->key->values.end()) return ERROR_FILE_NOT_FOUND;
  // Set before the data is handed over, so the caller learns the type even when the answer is
  // ERROR_MORE_DATA.
  if (type) *type = v->second.type;
  // The ANSI form measures the converted data, so the sizes reported by the two forms differ for
  // text types.
  if (sizeof(Char) == 1) return GiveData(v->second.type, AnsiData(v->second), 1, data, size);
  return GiveData(v->second.type, v->second.bytes, 2, data, size);
}

template <typename Char>
LONG Set(const char* function, HKEY key, const Char* name, DWORD type, const BYTE* data, DWORD size) {
  std::ostringstream d;
  d << Str(name) << " type=" << type << " size=" << size;
  if (sim::Enter(function, d.str())) return ERROR_ACCESS_DENIED;
  OpenKey* open = nullptr;
  if (const LONG r = Opened(key, KEY_SET_VALUE, &open)) return r;
  // A text whose size leaves out the zero that follows it gets it counted.
  const DWORD unit = sizeof(Char);
  // "abc" given with size 3: the last counted character is 'c' and the one after it is zero, so 4
  // bytes are stored. A size of 4 already ends in the zero and stays as it is.
  if (IsText(type) && data && size >= unit && size % unit == 0) {
    const Char* chars = reinterpret_cast<const Char*>(data);
    if (chars[size / unit - 1] != 0 && chars[size / unit] == 0) size += unit;
  }
  // Null data is stored as an empty value, whatever the size says.
  const std::string given(reinterpret_cast<const char*>(data), data ? size : 0);
  // Creates the value or takes the existing one, which then keeps the spelling of its name. This
  // comes after the checks, so a refused call leaves no empty value behind.
  Value& v = open->key->values[WideName(name)];
  v.type = type;
  v.bytes = sizeof(Char) == 1 ? Stored(type, given) : given;
  return ERROR_SUCCESS;
}

template <typename Char>
LONG DeleteValue(const char* function, HKEY key, const Char* name) {
  if (sim::Enter(function, Str(name))) return ERROR_ACCESS_DENIED;
  OpenKey* open = nullptr;
  // Asks for no right here and tests it on the next line, so a deleted key is reported as such
  // before a missing right is.
  if (const LONG r = Opened(key, 0, &open)) return r;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return open->key->values.erase(WideName(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// The second argument is a tag whose type picks the form of the name.
std::string NameAs(const Name& name, char) { return sim::text::ToAnsi(name); }
Name NameAs(const Name& name, char16_t) { return name; }

// The value at `index`: its name (its size in the form's characters; with
// its zero it must fit, and the size then counts it without), type and data.
template <typename Char>
LONG Enumerate(const char* function, HKEY key, DWORD index, Char* name, LPDWORD name_size, LPDWORD reserved,
               LPDWORD type, LPBYTE data, LPDWORD data_size) {
  std::ostringstream d;
  d << "index=" << index;
  if (sim::Enter(function, d.str())) return ERROR_ACCESS_DENIED;
  if (reserved) return ERROR_INVALID_PARAMETER;
  OpenKey* open = nullptr;
  if (const LONG r = Opened(key, KEY_QUERY_VALUE, &open)) return r;
  Key* k = open->key;
  if (!name || !name_size) return ERROR_INVALID_PARAMETER;
  // The index counts in the order of the map, not of writing. Deleting a value moves the later
  // ones down: after removing index 0, the former index 1 is found at 0.
  if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  auto v = k->values.begin();
  std::advance(v, index);
  const std::basic_string<Char> shown = NameAs(v->first, Char());
  // A name of 4 characters needs a size of 5 for its zero; with 4 the call fails and leaves the
  // size unchanged.
  if (*name_size <= shown.size()) return ERROR_MORE_DATA;
  // The name is delivered before the data is looked at, so it is filled in even if the data does
  // not fit. The size now holds the bare length, and a caller must set it back to the buffer's
  // capacity before the next call.
  std::memcpy(name, shown.c_str(), (shown.size() + 1) * sizeof(Char));
  *name_size = static_cast<DWORD>(shown.size());
  if (type) *type = v->second.type;
  const std::string bytes = sizeof(Char) == 1 ? AnsiData(v->second) : v->second.bytes;
  const DWORD need = static_cast<DWORD>(bytes.size());
  if (data) {
    if (!data_size) return ERROR_INVALID_PARAMETER;
    if (*data_size < need) {
      *data_size = need;
      return ERROR_MORE_DATA;
    }
    // Unlike GiveData, this adds no zero to a text that was kept without one.
    std::memcpy(data, bytes.data(), need);
  }
  if (data_size) *data_size = need;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result) {
  std::ostringstream d;
  d << Str(sub_key) << " access=0x" << std::hex << access << " options=" << options;
  if (sim::Enter("RegOpenKeyExA", d.str())) return ERROR_ACCESS_DENIED;
  // The options only appear in the logged text and do not affect the opening.
  return OpenKeyNamed(key, WideName(sub_key), Str(sub_key), access, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition) {
  (void)reserved;
  (void)key_class;
  (void)security;
  std::ostringstream d;
  d << Str(sub_key) << " access=0x" << std::hex << access << " options=" << options;
  if (sim::Enter("RegCreateKeyExA", d.str())) return ERROR_ACCESS_DENIED;
  if (!result) return ERROR_INVALID_PARAMETER;
  Key* from = Root(key);
  if (!from) return ERROR_INVALID_HANDLE;
  if (from->deleted) return kKeyDeleted;
  const Name path = WideName(sub_key);
  Key* k = Find(from, path);
  DWORD disp = REG_OPENED_EXISTING_KEY;
  // An existing key is simply opened below, and the volatile option then has no effect on it.
  if (!k) {
    // Creating needs the parent handle's right to; every missing level is
    // created, of the kind asked for; an existing level may forbid it, and a
    // volatile one takes no lasting child.
    if (!(Rights(key) & KEY_CREATE_SUB_KEY) || ReadOnly(from)) return ERROR_ACCESS_DENIED;
    const bool is_volatile = (options & REG_OPTION_VOLATILE) != 0;
    Key* walk = from;
    // Looks for the deepest level that exists and tests that one alone. For "A\B\C" with only A
    // present, A decides, and Make then creates B and C. As all tests come before Make, a refusal
    // leaves the tree unchanged.
    for (const Name& p : Split(path)) {
      auto it = walk->children.find(p);
      if (it == walk->children.end()) {
        if (walk->deny_create) return ERROR_ACCESS_DENIED;
        if (walk->is_volatile && !is_volatile) return ERROR_CHILD_MUST_BE_VOLATILE;
        break;
      }
      walk = it->second.get();
    }
    k = Make(from, path, is_volatile);
    disp = REG_CREATED_NEW_KEY;
  }
  // Matters for a key that already existed. One just made has nothing denied, and the read-only
  // case was turned away before it was created.
  const REGSAM asked = Asked(access, k);
  if (const LONG r = Refused(k, asked)) return r;
  if (disposition) *disposition = disp;
  *result = Hand(k, asked, Str(sub_key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  return Query("RegQueryValueExA", key, name, reserved, type, data, size);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  // Comes before the shared code, so a stubbed wide function neither reaches sim::Enter nor looks
  // at the handle.
  if (sim::sys::WideStub("RegQueryValueExW")) return ERROR_CALL_NOT_IMPLEMENTED;
  return Query("RegQueryValueExW", key, name, reserved, type, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  (void)reserved;
  return Set("RegSetValueExA", key, name, type, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  (void)reserved;
  if (sim::sys::WideStub("RegSetValueExW")) return ERROR_CALL_NOT_IMPLEMENTED;
  return Set("RegSetValueExW", key, name, type, data, size);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue("RegDeleteValueA", key, name); }

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  if (sim::sys::WideStub("RegDeleteValueW")) return ERROR_CALL_NOT_IMPLEMENTED;
  return DeleteValue("RegDeleteValueW", key, name);
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  if (sim::Enter("RegDeleteKeyA", Str(sub_key))) return ERROR_ACCESS_DENIED;
  Key* from = Root(key);
  if (!from || from->deleted) return ERROR_INVALID_HANDLE;
  std::vector<Name> parts = Split(WideName(sub_key));
  // A key cannot be deleted through its own handle with an empty name; the name must lead to a key
  // below it.
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  const Name leaf = parts.back();
  parts.pop_back();
  Key* parent = from;
  for (const Name& p : parts) {
    auto it = parent->children.find(p);
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    parent = it->second.get();
  }
  auto it = parent->children.find(leaf);
  if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
  if (ReadOnly(it->second.get())) return ERROR_ACCESS_DENIED;
  // As on the NT family: a key with sub-keys is not deleted.
  if (!it->second->children.empty()) return ERROR_ACCESS_DENIED;
  // Open handles point straight at the key, so it is marked and moved to the `deleted` list
  // instead of being destroyed; calls on such handles can then still read the mark. The move has
  // to come before the erase, which would otherwise destroy the key along with its slot. It stays
  // in the list until a reset.
  it->second->deleted = true;
  R().deleted.push_back(std::move(it->second));
  parent->children.erase(it);
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD data_size) {
  return Enumerate("RegEnumValueA", key, index, name, name_size, reserved, type, data, data_size);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD data_size) {
  if (sim::sys::WideStub("RegEnumValueW")) return ERROR_CALL_NOT_IMPLEMENTED;
  return Enumerate("RegEnumValueW", key, index, name, name_size, reserved, type, data, data_size);
}

LONG RegFlushKey(HKEY key) {
  if (sim::Enter("RegFlushKey")) return ERROR_ACCESS_DENIED;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  if (it->second.key->deleted) return kKeyDeleted;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (sim::Enter("RegCloseKey")) return ERROR_INVALID_HANDLE;
  auto it = R().open.find(key);
  if (it == R().open.end()) return ERROR_INVALID_HANDLE;
  // Only the handle goes; the key stays in the tree, or in the list of deleted keys.
  R().open.erase(it);
  sim::Release(sim::Res::Key, key);
  return ERROR_SUCCESS;
}

namespace sim {
namespace reg {

using sim::text::Text;

// `root` may be a predefined root or an open handle, and it must be known, since Make does not
// accept null.
void CreateKey(HKEY root, const Text& path, bool is_volatile) { Make(Root(root), path.wide(), is_volatile); }
bool KeyExists(HKEY root, const Text& path) { return Find(Root(root), path.wide()) != nullptr; }
bool IsVolatile(HKEY root, const Text& path) {
  Key* k = Find(Root(root), path.wide());
  return k && k->is_volatile;
}
void DeleteKey(HKEY root, const Text& path) {
  std::vector<Name> parts = Split(path.wide());
  if (parts.empty()) return;
  Name leaf = parts.back();
  parts.pop_back();
  Name parent;
  // Rebuilds the path without its last part: "A\B\C" gives "A\B\", whose trailing backslash Split
  // ignores. For a single part the path is empty and the parent is the root itself.
  for (const Name& p : parts) parent += p + u"\\";
  if (Key* k = Find(Root(root), parent)) k->children.erase(leaf);
}
// Creates the key if needed and replaces any earlier mask. Handles already open keep the rights
// they were given.
void DenyAccess(HKEY root, const Text& path, REGSAM denied) { Make(Root(root), path.wide(), false)->denied = denied; }
void DenyCreate(HKEY root, const Text& path) { Make(Root(root), path.wide(), false)->deny_create = true; }
// Takes text data in ANSI form and converts it; SetStoredValue takes the bytes exactly as the
// registry is to hold them.
void SetValue(HKEY root, const Text& path, const Text& name, DWORD type, const std::string& bytes) {
  SetStoredValue(root, path, name, type, Stored(type, bytes));
}
void SetStoredValue(HKEY root, const Text& path, const Text& name, DWORD type, const std::string& bytes) {
  Value& v = Make(Root(root), path.wide(), false)->values[name.wide()];
  v.type = type;
  v.bytes = bytes;
}
void SetText(HKEY root, const Text& path, const Text& name, const Text& text) {
  // The zero is part of the stored data, so "ab" takes 6 bytes.
  SetStoredValue(root, path, name, REG_SZ, Bytes(text.wide() + u'\0'));
}
bool HasValue(HKEY root, const Text& path, const Text& name) {
  Key* k = Find(Root(root), path.wide());
  return k && k->values.count(name.wide());
}
void DeleteValue(HKEY root, const Text& path, const Text& name) {
  if (Key* k = Find(Root(root), path.wide())) k->values.erase(name.wide());
}
namespace {
const Value* FindValue(HKEY root, const Text& path, const Text& name) {
  Key* k = Find(Root(root), path.wide());
  if (!k) return nullptr;
  auto it = k->values.find(name.wide());
  return it == k->values.end() ? nullptr : &it->second;
}
}  // namespace
DWORD ValueType(HKEY root, const Text& path, const Text& name) {
  const Value* v = FindValue(root, path, name);
  // A missing value looks the same as one of type REG_NONE; HasValue tells them apart.
  return v ? v->type : REG_NONE;
}
std::string ValueBytes(HKEY root, const Text& path, const Text& name) {
  const Value* v = FindValue(root, path, name);
  return v ? AnsiData(*v) : std::string();
}
std::string StoredBytes(HKEY root, const Text& path, const Text& name) {
  const Value* v = FindValue(root, path, name);
  return v ? v->bytes : std::string();
}
std::u16string TextW(HKEY root, const Text& path, const Text& name) {
  const Value* v = FindValue(root, path, name);
  if (!v || !IsString(v->type)) return std::u16string();
  const std::u16string units = Units(v->bytes);
  // Cuts at the first zero, so a REG_MULTI_SZ gives only its first string; without a zero the
  // whole text is returned.
  return units.substr(0, units.find(u'\0'));
}
std::vector<std::string> ValueNames(HKEY root, const Text& path) {
  std::vector<std::string> out;
  for (const std::u16string& n : ValueNamesW(root, path)) out.push_back(sim::text::ToAnsi(n));
  return out;
}
std::vector<std::u16string> ValueNamesW(HKEY root, const Text& path) {
  std::vector<std::u16string> out;
  // A missing key gives an empty list, just like a key without values.
  if (Key* k = Find(Root(root), path.wide()))
    for (const auto& v : k->values) out.push_back(v.first);
  return out;
}

}  // namespace reg
}  // namespace sim
